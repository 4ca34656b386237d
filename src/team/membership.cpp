// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/membership.h"

#include "team/pushrecord.h"

#include "store/journalfile.h"
#include "store/settings.h"

#include <QCoreApplication>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team {

namespace {

const QString kServer = u"TeamServer"_s;
const QString kJournalId = u"JournalId"_s;

} // namespace

// The journal counts as joined only when both settings are present; either one missing gives
// nothing.
std::optional<Membership> readMembership(sqlite::Database& journal) {
    const auto address = store::readSetting(journal, kServer);
    const auto id = store::readSetting(journal, kJournalId);
    if (!address || !id) {
        return std::nullopt;
    }
    return Membership{*address, *id};
}

// Only reads, whether through the journal opened for reading or the new UUID. A stored id that
// does not parse as a UUID is replaced just like a missing one.
QString joiningId(const QString& path, bool newId) {
    std::optional<QString> id;
    if (!newId) {
        auto journal = store::openJournalForReading(path);
        id = store::readSetting(journal, kJournalId);
    }
    // A version-4 UUID: 122 random bits, so two journals never meet by chance.
    if (!id || QUuid::fromString(*id).isNull()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    return *id;
}

void recordMembership(const QString& path, const QString& address, const QString& journalId) {
    // Whatever pairs pushPointForgotten gives are written in the same writeSettings call as the
    // address and id.
    std::vector<std::pair<QString, QString>> values{{kServer, address}, {kJournalId, journalId}};
    for (auto& forgotten : pushPointForgotten()) {
        values.push_back(std::move(forgotten));
    }
    store::writeSettings(path, values);
}

// Each row pairs whether the current role owns the journal, as libpq's text "t" or "f", with the
// owner's name.
void claimJournal(PgConnection& server, const QString& journalId) {
    const auto ownerOf = [&] {
        return server.exec(u"SELECT owner = current_user, owner FROM velmora.journals WHERE journal_id = $1::uuid"_s,
                           {journalId});
    };
    // Looked up first: a journal claimed before (every push after the first) needs no write.
    PgResult owner = ownerOf();
    if (owner.rows() == 0) {
        // ON CONFLICT DO NOTHING lets a claim made by someone else at the same time win without an
        // error. The second lookup then shows the real owner, who may not be this role.
        server.exec(
            u"INSERT INTO velmora.journals (journal_id) VALUES ($1::uuid) ON CONFLICT (journal_id) DO NOTHING"_s,
            {journalId});
        owner = ownerOf();
    }
    // With no row even after the insert, the error names an empty owner.
    if (owner.rows() == 1 && owner.text(0, 0) == u"t"_s) {
        return;
    }
    throw ETeamError(QCoreApplication::translate(
                         "TeamServer",
                         "The team server holds this journal's id (%1) for a journal of %2, not of yours: this journal "
                         "is a copy of that one. Give it an id of its own with 'velmora-journal team join --new-id URL "
                         "FOLDER'")
                         .arg(journalId, owner.rows() == 1 ? owner.text(0, 1) : QString()),
                     ETeamError::Kind::Conflict);
}

} // namespace velmora::team
