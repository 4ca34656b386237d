// SPDX-License-Identifier: GPL-3.0-or-later
#include "advice/shellcommand.h"

#include "common/folderpath.h"
#include "common/localpath.h"

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::advice {

// Plain single quotes where they keep the text as it is; bash's $'…' where a byte is no valid
// UTF-8 or a control character would not survive a copy.
QString shellQuoted(const QString& word) {
    const QByteArray bytes = encodePath(word);
    // The word counts as plain only if its bytes decode back to the same text and it contains no
    // control character or DEL.
    bool plain = QString::fromUtf8(bytes) == word;
    for (const QChar c : word) {
        plain = plain && c.unicode() >= 0x20 && c.unicode() != 0x7f;
    }
    if (plain) {
        QString inner = word;
        // Each quote closes the quoting, adds an escaped quote and reopens it. For example, it's
        // becomes 'it'\''s'.
        inner.replace(u"'"_s, u"'\\''"_s);
        return u'\'' + inner + u'\'';
    }
    QString quoted = u"$'"_s;
    // Works on the encoded bytes, so every byte at or above 0x7f becomes \xNN, including valid
    // UTF-8. For example, a newline becomes \x0a.
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b == '\'' || b == '\\') {
            quoted += u'\\';
            quoted += QLatin1Char(byte);
        } else if (b < 0x20 || b >= 0x7f) {
            quoted += u"\\x%1"_s.arg(static_cast<uint>(b), 2, 16, QChar(u'0'));
        } else {
            quoted += QLatin1Char(byte);
        }
    }
    return quoted + u'\'';
}

QString toolWord(const QString& program) {
    return program.isEmpty() ? u"velmora-journal"_s : shellQuoted(program);
}

QString toolBeside(const QString& folder) {
    const QString tool = inFolder(folder, u"velmora-journal"_s);
    // Uses the full path only when access() finds it executable. Otherwise the empty program makes
    // toolWord return the bare name.
    return toolWord(::access(encodePath(tool).constData(), X_OK) == 0 ? tool : QString());
}

QString initCommand(const QString& tool, const QString& folder) {
    return tool + u" init "_s + shellQuoted(folder);
}

QString initCommand(const QString& folder) {
    return initCommand(toolBeside(folder), folder);
}

QString importCommand(const QString& tool, const QString& folder) {
    // The source is old.mdb inside the folder, and the target is the folder without its final
    // slash.
    return tool + u" import "_s + shellQuoted(inFolder(folder, u"old.mdb"_s)) + u' ' +
           shellQuoted(withoutFinalSlash(folder));
}

QString moveAsideCommand(const QString& file) {
    // With -n, mv refuses to replace an existing FILE.leftover.
    return u"mv -n %1 %2"_s.arg(shellQuoted(file), shellQuoted(file + u".leftover"_s));
}

} // namespace velmora::advice
