// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>
#include <QStringView>

#include <memory>

namespace velmora::report {

// Writes UTF-16 text as UTF-8 to a device, through a buffer of its own. UTF-8 cannot carry an
// unpaired surrogate: each is written as U+FFFD and counted, so the caller can say so.
class Utf8Writer {
public:
    explicit Utf8Writer(QIODevice& device);
    ~Utf8Writer();
    Utf8Writer(const Utf8Writer&) = delete;
    Utf8Writer& operator=(const Utf8Writer&) = delete;

    Utf8Writer& operator<<(QStringView text);
    Utf8Writer& operator<<(char c);
    // ASCII only.
    Utf8Writer& ascii(const char* text);
    Utf8Writer& number(qint64 value);

    // Throws Error when the device refuses the bytes.
    void flush();
    qint64 replaced() const noexcept { return replaced_; }

private:
    // Makes room for `bytes` more, flushing first when they would not fit.
    void reserve(qsizetype bytes);
    void encode(const char16_t* p, const char16_t* end);

    QIODevice& device_;
    std::unique_ptr<char[]> buffer_;
    qsizetype used_ = 0;
    qint64 replaced_ = 0;
};

} // namespace velmora::report
