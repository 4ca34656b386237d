// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <unistd.h>

// Paths of local files as the program carries them. A Linux file name is bytes, not text: a
// folder whose name is not valid UTF-8 must still be found. Every byte that is not part of
// valid UTF-8 travels as a lone low surrogate U+DC80..U+DCFF, which valid UTF-8 never decodes
// to, so bytes -> text -> bytes gives back exactly the bytes. (QFile::decodeName turns such a
// byte into U+FFFD, which cannot be undone.)
namespace velmora {

inline QString decodePath(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = data[i];
        int length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
            least = 0x10000;
        }
        bool valid = length > 0 && i + length <= n;
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = data[i + k];
            valid = (next & 0xC0u) == 0x80u;
            code = (code << 6) | (next & 0x3Fu);
        }
        valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            text += QChar(static_cast<char16_t>(0xDC00u + lead));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(static_cast<char16_t>(code));
        }
        i += length;
    }
    return text;
}

inline QByteArray encodePath(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype start = 0; // the start of the plain text not yet encoded
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path.at(i).unicode();
        if (unit >= 0xDC80 && unit <= 0xDCFF && (i == 0 || !path.at(i - 1).isHighSurrogate())) {
            bytes += QStringView(path).mid(start, i - start).toUtf8();
            bytes += static_cast<char>(unit - 0xDC00);
            start = i + 1;
        }
    }
    bytes += QStringView(path).mid(start).toUtf8();
    return bytes;
}

// A path as a message shows it: each byte that is no valid UTF-8, and each control character,
// written as \xHH, so that a terminal shows what the name holds and nothing garbles the line.
inline QString shownPath(const QString& path) {
    QString shown;
    shown.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path.at(i).unicode();
        const bool rawByte = unit >= 0xDC80 && unit <= 0xDCFF && (i == 0 || !path.at(i - 1).isHighSurrogate());
        if (rawByte || unit < 0x20 || unit == 0x7f) {
            const uint byte = rawByte ? uint(unit - 0xDC00) : uint(unit);
            shown += QStringLiteral("\\x%1").arg(byte, 2, 16, QChar(u'0'));
        } else {
            shown += path.at(i);
        }
    }
    return shown;
}

// The full path of the running program file, as the system gives it (/proc/self/exe),
// independent of the current folder and the command line; empty when the system cannot tell.
inline QString runningProgramPath() {
    QByteArray target(4096, '\0');
    for (;;) {
        const ssize_t size = ::readlink("/proc/self/exe", target.data(), static_cast<std::size_t>(target.size()));
        if (size < 0) {
            return {};
        }
        if (size < target.size()) {
            return decodePath(QByteArrayView(target.constData(), size));
        }
        target.resize(target.size() * 2);
    }
}

} // namespace velmora
