// libxlsxwriter (1.1 in Debian) packs a workbook through minizip at zlib's default level and has no
// option to change it; on a large export that compression takes about half of the whole time. This
// definition of minizip's call that starts a file in the archive comes before the shared
// library's (a program's own symbols are found first) and passes every call on unchanged but for
// the default level, which becomes the fastest: the workbook is about a third larger and written
// in about half the time. The files are the same once unpacked.
#include "report/workbookzip.h"

#include <dlfcn.h>

namespace velmora::report {

void packWorkbooksFast() noexcept {}

} // namespace velmora::report

namespace {

// minizip's own declaration, from its zip.h (not shipped with the library that Debian installs).
using OpenFileInZip = int (*)(void*, const char*, const void*, const void*, unsigned int, const void*, unsigned int,
                              const char*, int, int, int, int, int, int, const char*, unsigned long, unsigned long,
                              unsigned long, int);

constexpr int kZipInternalError = -104;
// zlib's values (its header is not among the build's dependencies).
constexpr int kDeflated = 8;
constexpr int kDefaultLevel = -1;
constexpr int kFastestLevel = 1;

} // namespace

extern "C" int zipOpenNewFileInZip4_64(void* file, const char* filename, const void* info, const void* localExtra,
                                       unsigned int localExtraSize, const void* globalExtra,
                                       unsigned int globalExtraSize, const char* comment, int method, int level,
                                       int raw, int windowBits, int memLevel, int strategy, const char* password,
                                       unsigned long crcForCrypting, unsigned long versionMadeBy,
                                       unsigned long flagBase, int zip64) {
    static const auto next = reinterpret_cast<OpenFileInZip>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
    if (next == nullptr) {
        return kZipInternalError;
    }
    if (method == kDeflated && level == kDefaultLevel) {
        level = kFastestLevel;
    }
    return next(file, filename, info, localExtra, localExtraSize, globalExtra, globalExtraSize, comment, method, level,
                raw, windowBits, memLevel, strategy, password, crcForCrypting, versionMadeBy, flagBase, zip64);
}
