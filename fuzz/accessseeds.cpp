// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the access fuzzer's seeds into a folder: the shared fixture, a copy with compressed text,
// one copy for each damage the reader must refuse and one for each shape Access leaves after
// edits. Run by bench/fuzz.sh at run time, so the seeds follow the fixture and the damage table
// without being kept in the tree.
#include "support/damagedaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_accessseeds FIXTURE FOLDER\n");
        return 2;
    }
    const QString fixture = QString::fromLocal8Bit(argv[1]);
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(folder.path()) || !QFile::copy(fixture, folder.filePath(QStringLiteral("fixture")))) {
        std::fprintf(stderr, "fuzz_accessseeds: cannot copy %s into %s\n", argv[1], argv[2]);
        return 1;
    }
    velmora::test::writeCompressedAccess(fixture, folder.filePath(QStringLiteral("compressed")));
    int n = 0;
    for (const auto& damage : velmora::test::damagedAccessCases()) {
        velmora::test::writeDamagedAccess(fixture, folder.filePath(QStringLiteral("damaged-%1").arg(++n)),
                                          QString::fromLatin1(damage.name));
    }
    for (const auto& shape : velmora::test::intactAccessCases()) {
        velmora::test::writeDamagedAccess(fixture, folder.filePath(QStringLiteral("intact-%1").arg(++n)),
                                          QString::fromLatin1(shape.name));
    }
    return 0;
}
