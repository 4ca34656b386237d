#include "import/newjournalfile.h"

#include "store/durablefile.h"
#include "store/journalfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace velmora::importing {

NewJournalFile::NewJournalFile(const QString& folder)
    : path_(QDir(folder).absoluteFilePath(u"db.mdb.importing-%1"_s.arg(QCoreApplication::applicationPid()))) {
    // A file of this name is what an earlier import of this process id left when it was killed.
    QFile::remove(path_);
    store::createJournal(path_);
}

NewJournalFile::~NewJournalFile() {
    if (!kept_) {
        QFile::remove(path_);
        QFile::remove(path_ + u"-journal"_s);
    }
}

bool NewJournalFile::moveTo(const QString& target) {
    // Never over a journal that someone made meanwhile.
    kept_ = store::renameNoReplace(path_, target);
    return kept_;
}

} // namespace velmora::importing
