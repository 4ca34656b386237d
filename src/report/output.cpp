// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/output.h"

#include "common/errors.h"
#include "common/surrogates.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {
constexpr qsizetype kBufferBytes = 1 << 16;
// UTF-8 takes at most three bytes per UTF-16 code unit (four for a pair of two).
constexpr qsizetype kBytesPerUnit = 3;
// 65536 / 3 - 1 = 21844 units; even at three bytes each, a slice needs 65532 bytes, so it always
// fits an empty buffer.
constexpr qsizetype kSliceUnits = kBufferBytes / kBytesPerUnit - 1;
} // namespace

Utf8Writer::Utf8Writer(QIODevice& device) : device_(device), buffer_(new char[kBufferBytes]) {}

Utf8Writer::~Utf8Writer() {
    // The owner flushes on purpose and sees its error; what is left here is dropped with the writer.
}

// Expects bytes to be no more than kBufferBytes, since a flush only empties the buffer. ascii
// sends longer text straight to the device instead.
void Utf8Writer::reserve(qsizetype bytes) {
    if (used_ + bytes > kBufferBytes) {
        flush();
    }
}

Utf8Writer& Utf8Writer::operator<<(QStringView text) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        // Slices that fit the buffer whole, never cut between the two halves of a pair.
        const char16_t* const sliceEnd =
            p + pairSafeLength(QStringView(p, end), std::min<qsizetype>(kSliceUnits, end - p));
        reserve((sliceEnd - p) * kBytesPerUnit + 1);
        encode(p, sliceEnd);
        p = sliceEnd;
    }
    return *this;
}

// The caller must have reserved room first, because encode writes without checks. Units below
// 0x800 take one or two bytes: U+00E9 becomes 0xC3 0xA9. Other units go through nextCharacter,
// which moves p on by one unit or by a pair and counts each unpaired surrogate in replaced_.
void Utf8Writer::encode(const char16_t* p, const char16_t* end) {
    char* out = buffer_.get() + used_;
    while (p < end) {
        const char16_t unit = *p;
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
            ++p;
        } else if (unit < 0x800) {
            *out++ = static_cast<char>(0xC0 | (unit >> 6));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
            ++p;
        } else if (const char32_t code = nextCharacter(p, end, replaced_); code > 0xFFFF) {
            *out++ = static_cast<char>(0xF0 | (code >> 18));
            *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            *out++ = static_cast<char>(0xE0 | (code >> 12));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    used_ = out - buffer_.get();
}

Utf8Writer& Utf8Writer::operator<<(char c) {
    reserve(1);
    buffer_[static_cast<std::size_t>(used_++)] = c;
    return *this;
}

// Text longer than the whole buffer is flushed behind what is already buffered and then written
// straight to the device, and a short write throws.
Utf8Writer& Utf8Writer::ascii(const char* text) {
    const auto length = static_cast<qsizetype>(std::strlen(text));
    if (length > kBufferBytes) {
        flush();
        if (device_.write(text, length) != length) {
            throw Error(
                QCoreApplication::translate("Output", "Cannot write the output: %1").arg(device_.errorString()));
        }
        return *this;
    }
    reserve(length);
    std::memcpy(buffer_.get() + used_, text, static_cast<std::size_t>(length));
    used_ += length;
    return *this;
}

Utf8Writer& Utf8Writer::number(qint64 value) {
    char digits[24];
    // A qint64 has at most 20 characters in decimal, counting the sign, so 24 bytes always hold it
    // and its terminator.
    const int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    reserve(length);
    std::memcpy(buffer_.get() + used_, digits, static_cast<std::size_t>(length));
    used_ += length;
    return *this;
}

// used_ is cleared before writing, so after a throw the buffered bytes are gone and the writer
// starts empty. Partial writes are retried until everything is written, and a write of zero or
// fewer bytes throws.
void Utf8Writer::flush() {
    const char* data = buffer_.get();
    qint64 left = used_;
    used_ = 0;
    while (left > 0) {
        const qint64 written = device_.write(data, left);
        if (written <= 0) {
            throw Error(
                QCoreApplication::translate("Output", "Cannot write the output: %1").arg(device_.errorString()));
        }
        data += written;
        left -= written;
    }
}

} // namespace velmora::report
