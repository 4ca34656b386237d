// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the journal's settings in FOLDER COUNT times through the store's own path, as a team
// push keeps its record (whole, but free to come back as it was before after a power cut): round
// n writes "Round" = n and a long "Filler" that ends in n, so that each write spans several
// pages. Says "wrote N" on standard output, with one write, once each has returned. The
// crash-state checker records it.
//
// Usage: velmora-crashstate-settings FOLDER COUNT LENGTH
#include "store/settings.h"

#include <QByteArray>
#include <QString>

#include <unistd.h>

#include <cstdio>
#include <exception>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmora-crashstate-settings FOLDER COUNT LENGTH\n");
        return 2;
    }
    const QString journal = QString::fromLocal8Bit(argv[1]) + u"db.mdb"_s;
    const int count = QByteArray(argv[2]).toInt();
    const int length = QByteArray(argv[3]).toInt();
    try {
        for (int n = 1; n <= count; ++n) {
            const QString round = QString::number(n);
            velmora::store::writeSettings(journal,
                                          {{u"Round"_s, round}, {u"Filler"_s, QString(length, QChar(u'ж')) + round}},
                                          velmora::store::SettingsDurability::Atomic);
            const QByteArray line = "wrote " + round.toLatin1() + '\n';
            if (::write(STDOUT_FILENO, line.constData(), static_cast<size_t>(line.size())) != line.size()) {
                return 3;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-crashstate-settings: %s\n", e.what());
        return 1;
    }
    return 0;
}
