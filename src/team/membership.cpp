// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/membership.h"

#include "store/journalfile.h"
#include "store/settings.h"

#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team {

namespace {

const QString kServer = u"TeamServer"_s;
const QString kJournalId = u"JournalId"_s;

} // namespace

std::optional<Membership> readMembership(sqlite::Database& journal) {
    const auto address = store::readSetting(journal, kServer);
    const auto id = store::readSetting(journal, kJournalId);
    if (!address || !id) {
        return std::nullopt;
    }
    return Membership{*address, *id};
}

QString recordMembership(const QString& path, const QString& address, bool newId) {
    std::optional<QString> id;
    if (!newId) {
        auto journal = store::openJournalForReading(path);
        id = store::readSetting(journal, kJournalId);
    }
    // A version-4 UUID: 122 random bits, so two journals never meet by chance.
    if (!id || QUuid::fromString(*id).isNull()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    store::writeSettings(path, {{kServer, address}, {kJournalId, *id}});
    return *id;
}

} // namespace velmora::team
