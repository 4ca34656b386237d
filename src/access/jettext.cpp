// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/jettext.h"

#include <QtEndian>

namespace velmora::access {

std::optional<QString> decodeJetText(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    QString text;
    if (n >= 2 && p[0] == 0xff && p[1] == 0xfe) {
        // Access writes an empty text as no bytes at all, so a marker alone is no text it wrote.
        if (n == 2) {
            return std::nullopt;
        }
        text.reserve(n - 2);
        bool compressed = true;
        qsizetype i = 2;
        while (i < n) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                text.append(QChar(char16_t(p[i])));
                ++i;
            } else if (i + 1 < n) {
                text.append(QChar(qFromLittleEndian<quint16>(p + i)));
                i += 2;
            } else {
                return std::nullopt;
            }
        }
        return text;
    }
    if (n % 2 != 0) {
        return std::nullopt;
    }
    text.resize(n / 2); // an empty text, not a null one
    // An empty view may carry no pointer at all, which the copy must not be given.
    if (n > 0) {
        qFromLittleEndian<quint16>(p, n / 2, text.data());
    }
    return text;
}

} // namespace velmora::access
