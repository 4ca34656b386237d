#include "report/output.h"

#include "common/errors.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {
constexpr qsizetype kBufferBytes = 1 << 16;
} // namespace

Utf8Writer::Utf8Writer(QIODevice& device) : device_(device) {
    buffer_.reserve(kBufferBytes + 8);
}

Utf8Writer::~Utf8Writer() {
    // The owner flushes on purpose and sees its error; what is left here is dropped with the writer.
}

void Utf8Writer::put(char32_t code) {
    if (code < 0x80) {
        buffer_.append(static_cast<char>(code));
    } else if (code < 0x800) {
        buffer_.append(static_cast<char>(0xC0 | (code >> 6)));
        buffer_.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        buffer_.append(static_cast<char>(0xE0 | (code >> 12)));
        buffer_.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        buffer_.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        buffer_.append(static_cast<char>(0xF0 | (code >> 18)));
        buffer_.append(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        buffer_.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        buffer_.append(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

Utf8Writer& Utf8Writer::operator<<(QStringView text) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        // Runs of ASCII go in one append: most of a journal's punctuation, digits and markup.
        const char16_t* run = p;
        while (p < end && *p < 0x80) {
            ++p;
        }
        if (p != run) {
            const auto start = buffer_.size();
            buffer_.resize(start + (p - run));
            char* out = buffer_.data() + start;
            for (const char16_t* q = run; q < p; ++q) {
                *out++ = static_cast<char>(*q);
            }
        }
        if (p == end) {
            break;
        }
        const char16_t unit = *p++;
        if (QChar::isHighSurrogate(unit) && p < end && QChar::isLowSurrogate(*p)) {
            put(QChar::surrogateToUcs4(unit, *p++));
        } else if (QChar::isSurrogate(unit)) {
            put(0xFFFD);
            ++replaced_;
        } else {
            put(unit);
        }
        if (buffer_.size() >= kBufferBytes) {
            flush();
        }
    }
    if (buffer_.size() >= kBufferBytes) {
        flush();
    }
    return *this;
}

Utf8Writer& Utf8Writer::operator<<(char c) {
    buffer_.append(c);
    if (buffer_.size() >= kBufferBytes) {
        flush();
    }
    return *this;
}

Utf8Writer& Utf8Writer::ascii(const char* text) {
    buffer_.append(text);
    if (buffer_.size() >= kBufferBytes) {
        flush();
    }
    return *this;
}

Utf8Writer& Utf8Writer::number(qint64 value) {
    buffer_.append(QByteArray::number(value));
    return *this;
}

void Utf8Writer::flush() {
    if (buffer_.isEmpty()) {
        return;
    }
    const char* data = buffer_.constData();
    qint64 left = buffer_.size();
    while (left > 0) {
        const qint64 written = device_.write(data, left);
        if (written <= 0) {
            buffer_.clear();
            throw Error(u"Cannot write the output: %1"_s.arg(device_.errorString()));
        }
        data += written;
        left -= written;
    }
    buffer_.clear();
}

} // namespace velmora::report
