// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/entryhash.h"

#include <QCryptographicHash>

namespace velmora::team {

namespace {

void addPart(QCryptographicHash& hash, const std::optional<QString>& part) {
    // An absent part hashes as the single byte 0. A present one hashes as byte 1, then its decimal
    // UTF-8 byte length, a colon and the bytes, so absent and empty differ: "ab" gives \1"2:ab".
    if (!part) {
        hash.addData(QByteArrayView("\0", 1));
        return;
    }
    // Length first: parts of any content stay apart.
    const QByteArray bytes = part->toUtf8();
    hash.addData(QByteArrayView("\1", 1));
    hash.addData(QByteArray::number(bytes.size()) + ':');
    hash.addData(bytes);
}

} // namespace

QByteArray entryHash(const EntryContent& content) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addPart(hash, content.day);
    // localTheme enters as its decimal text, so the number 7 hashes exactly like the text "7".
    addPart(hash, content.localTheme ? std::optional<QString>(QString::number(*content.localTheme)) : std::nullopt);
    addPart(hash, content.note);
    return hash.result();
}

} // namespace velmora::team
