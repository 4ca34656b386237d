// SPDX-License-Identifier: GPL-3.0-or-later
// The Access reader on any bytes: it either reads the journal or refuses it with an EFileError;
// no other exception, crash, sanitizer report or runaway allocation. Seeded (bench/fuzz.sh) with
// the shared fixture and its damaged copies, so mutations start from real pages, rows and chains.
#include "access/accessfile.h"
#include "fuzzinput.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <unistd.h>

using velmora::access::AccessReader;

namespace {

QString scratchFile() {
    static const QString path = QDir::tempPath() + QStringLiteral("/velmora-access-fuzz-%1.mdb").arg(::getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = scratchFile();
    {
        QFile file(path);
        FUZZ_ASSERT(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write %s", qUtf8Printable(path));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        AccessReader reader(path);
        qint64 textUnits = 0;
        for (const auto& theme : reader.themes()) {
            textUnits += theme.name ? theme.name->size() : 0;
        }
        reader.readEvents([&](const velmora::access::Event& event) {
            textUnits += event.note ? event.note->size() : 0;
            return true;
        });
        // Every code unit read came from distinct bytes of the file.
        FUZZ_ASSERT(textUnits <= qint64(size), "%lld code units read from %zu bytes", static_cast<long long>(textUnits),
                    size);
    } catch (const velmora::EFileError& e) {
        FUZZ_ASSERT(!e.message().isEmpty() && !e.message().contains(QLatin1Char('\n')), "refusal '%s'",
                    qUtf8Printable(e.message()));
    }
    return 0;
}
