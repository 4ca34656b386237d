// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/failureexplanation.h"

#include "common/folderpath.h"
#include "common/localpath.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

namespace {

// The group the package gives the shared journal's folder.
constexpr char16_t kJournalGroup[] = u"velmora";

// The buckets a journal failure is sorted into. Each one except Unknown has its own paragraph in
// explainFailure, and Unknown yields empty text.
enum class Kind {
    Unknown,
    Busy,
    ReadOnlyFile,
    ReadOnlyDisk,
    Moved,
    Missing,
    IsFolder,
    DiskFull,
    Quota,
    DiskError,
    NotAJournal,
    Damaged,
    NoAnswer,
    NoMemory,
    Refused,
    TooBig,
    CannotOpen,
};

// The system's error number first, where it says more than the engine's code.
Kind kindOfErrno(int code) {
    // Permission errors (EACCES, EPERM) count as a file that cannot be written, and EBUSY and
    // EAGAIN count as busy. Any other number, including 0 when no system error was recorded, gives
    // Unknown, which lets kindOf fall back to the engine's own reading.
    switch (code) {
    case EACCES:
    case EPERM:
        return Kind::ReadOnlyFile;
    case EROFS:
        return Kind::ReadOnlyDisk;
    case ENOENT:
    case ENOTDIR:
        return Kind::Missing;
    case EISDIR:
        return Kind::IsFolder;
    case ENOSPC:
        return Kind::DiskFull;
    case EDQUOT:
        return Kind::Quota;
    case EIO:
        return Kind::DiskError;
    case ENOMEM:
        return Kind::NoMemory;
    case EBUSY:
    case EAGAIN:
        return Kind::Busy;
    default:
        return Kind::Unknown;
    }
}

Kind kindOf(const FailureCause& cause) {
    // Extended result codes keep the primary code in their low byte, so masking folds every
    // variant into one case: SQLITE_IOERR_READ becomes SQLITE_IOERR, and SQLITE_READONLY_DBMOVED
    // becomes SQLITE_READONLY.
    const int primary = cause.engineCode & 0xff;
    const Kind system = kindOfErrno(cause.systemCode);
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Kind::Busy;
    case SQLITE_READONLY:
        // Compared against the full extended code, not the masked one: only this particular
        // read-only variant means the file was replaced or moved under the open connection.
        if (cause.engineCode == SQLITE_READONLY_DBMOVED) {
            return Kind::Moved;
        }
        // A read-only refusal counts as a read-only disk only when the system said EROFS. Every
        // other read-only case gets the permission text and its group advice.
        return system == Kind::ReadOnlyDisk ? Kind::ReadOnlyDisk : Kind::ReadOnlyFile;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Kind::ReadOnlyFile;
    case SQLITE_CANTOPEN:
        // For open and I/O failures the system's number, when known, says more: SQLITE_CANTOPEN
        // with ENOENT becomes Missing, and with EISDIR becomes IsFolder. Without a known number
        // the engine's generic kind stands.
        return system == Kind::Unknown ? Kind::CannotOpen : system;
    case SQLITE_IOERR:
        return system == Kind::Unknown ? Kind::DiskError : system;
    case SQLITE_FULL:
        // A full disk is told apart from an exhausted quota only by EDQUOT; every other system
        // number reads as a full disk.
        return system == Kind::Quota ? Kind::Quota : Kind::DiskFull;
    case SQLITE_NOTADB:
        return Kind::NotAJournal;
    case SQLITE_CORRUPT:
        return Kind::Damaged;
    case SQLITE_INTERRUPT:
        return Kind::NoAnswer;
    case SQLITE_NOMEM:
        return Kind::NoMemory;
    case SQLITE_CONSTRAINT:
        return Kind::Refused;
    case SQLITE_TOOBIG:
        return Kind::TooBig;
    // With no engine code, or one not listed, only the system number decides. A cause built with
    // engine code 0 and ENOENT, as checkJournalPath throws, therefore reads as Missing.
    case SQLITE_OK:
        return system;
    default:
        return system;
    }
}

// The advice about joining the group is given only when the folder belongs to kJournalGroup and
// the user is not in it. An unknown group is empty, never equals kJournalGroup, and so gets the
// general advice naming the file and its folder.
QString permissionAdvice(const QString& file, const FolderAccess& access) {
    if (access.group == QStringView(kJournalGroup) && !access.member) {
        return u"Вы не входите в группу «%1», которой принадлежит папка журнала «%2»: попросите администратора "
               u"добавить вас в неё (adduser ИМЯ %1) и войдите в систему заново."_s.arg(access.group,
                                                                                        holdingFolder(file));
    }
    return u"У вас нет права записывать файл журнала «%1» или его папку «%2» (программе нужно создавать в ней "
           u"временный файл). Попросите владельца папки или администратора дать вам право записи."_s.arg(
               file, holdingFolder(file));
}

} // namespace

// stat follows links, so the group comes from the folder the path names. An empty file name or a
// failed stat returns the default: an empty group and member false. If only the group name lookup
// fails, the group stays empty but membership is still worked out from the numeric id.
FolderAccess folderAccessOf(const QString& file) {
    FolderAccess access;
    struct stat info {};
    if (file.isEmpty() || ::stat(encodePath(holdingFolder(file)).constData(), &info) != 0) {
        return access;
    }
    if (const group* owner = ::getgrgid(info.st_gid); owner != nullptr) {
        access.group = QString::fromLocal8Bit(owner->gr_name);
    }
    // Membership is checked against the effective group first, then each supplementary group.
    // getgroups(0, nullptr) returns only the count; if that is 0 or less, the list is skipped. The
    // second call's own return bounds the loop, so a failure there (-1) reads no entries.
    access.member = info.st_gid == ::getegid();
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, groups.data());
        for (int i = 0; i < got; ++i) {
            access.member = access.member || groups[static_cast<std::size_t>(i)] == info.st_gid;
        }
    }
    return access;
}

// Every kind kindOf can return has a case, and only ReadOnlyFile uses `access`. Unknown returns
// empty text, meaning no paragraph follows the error's message.
QString explainFailure(const FailureCause& cause, const FolderAccess& access) {
    const QString& file = cause.file;
    switch (kindOf(cause)) {
    case Kind::Unknown:
        return {};
    case Kind::Busy:
        return u"Журнал «%1» сейчас занят: в него записывает другая программа. Подождите немного и повторите "
               u"действие."_s.arg(file);
    case Kind::ReadOnlyFile:
        // The general sentence comes first, then the permission advice that names either the group
        // or the folder's owner.
        return u"В журнал «%1» нельзя записать. "_s.arg(file) + permissionAdvice(file, access);
    case Kind::ReadOnlyDisk:
        return u"Диск, на котором лежит журнал «%1», подключён только для чтения. Подключите его для записи или "
               u"перенесите программу с журналом на другой диск."_s.arg(file);
    case Kind::Moved:
        return u"Файл журнала «%1» заменили или переместили, пока программа работала. Перезапустите программу, "
               u"чтобы открыть журнал заново."_s.arg(file);
    case Kind::Missing:
        return u"Файла журнала «%1» нет. Создайте журнал командой velmora-journal init %2 или верните файл на "
               u"место."_s.arg(file, holdingFolder(file));
    case Kind::IsFolder:
        return u"На месте файла журнала «%1» лежит папка. Уберите её и создайте журнал командой velmora-journal "
               u"init %2."_s.arg(file, holdingFolder(file));
    case Kind::DiskFull:
        return u"На диске, где лежит журнал «%1», не осталось места. Освободите место и повторите действие."_s.arg(
            file);
    case Kind::Quota:
        return u"Ваша квота на диске, где лежит журнал «%1», исчерпана. Освободите место или попросите "
               u"администратора увеличить квоту, затем повторите действие."_s.arg(file);
    case Kind::DiskError:
        return u"Диск не смог прочитать или записать журнал «%1». Проверьте диск (или сетевое подключение к нему) "
               u"и повторите действие."_s.arg(file);
    case Kind::NotAJournal:
        return u"Файл «%1» — не журнал: это не база данных SQLite, или он испорчен. Проверьте, тот ли это файл; "
               u"новый журнал создаёт команда velmora-journal init."_s.arg(file);
    case Kind::Damaged:
        return u"Журнал «%1» повреждён. Восстановите его из резервной копии (их делает команда velmora-journal "
               u"backup)."_s.arg(file);
    case Kind::NoAnswer:
        return u"Журнал «%1» не ответил вовремя: в нём, вероятно, есть правило (триггер), которое не "
               u"заканчивается. Попросите того, кто создал журнал, убрать это правило."_s.arg(file);
    case Kind::NoMemory:
        return u"Не хватило памяти для работы с журналом «%1». Закройте другие программы и повторите "
               u"действие."_s.arg(file);
    case Kind::Refused:
        return u"Журнал «%1» не принял запись: она нарушает его правило, названное выше. Исправьте то, что "
               u"записываете, и повторите."_s.arg(file);
    case Kind::TooBig:
        return u"Запись слишком велика для журнала «%1». Сократите её и повторите."_s.arg(file);
    case Kind::CannotOpen:
        return u"Не удаётся открыть файл журнала «%1». Проверьте, что он есть и что у вас есть право читать и "
               u"записывать его и его папку."_s.arg(file);
    }
    // Keeps every path returning. kindOf returns only listed kinds, and each of those returns
    // inside the switch.
    return {};
}

// Looks at the folder's owner and groups at the moment of the call, so each call stats the folder
// and reads the group database again.
QString explainFailure(const FailureCause& cause) {
    return explainFailure(cause, folderAccessOf(cause.file));
}

} // namespace velmora::store
