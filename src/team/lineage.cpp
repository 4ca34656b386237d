// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/lineage.h"

#include "store/settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team {

// Walks the restores from the latest back and returns the first one whose highest backup id is
// below `id`; equal ids stay on the older line. For restores [("R1", 100), ("R2", 60)], id 80
// gives "R2" (80 > 60), and so does id 120. Id 50 passes neither, so it gives the first line.
QString Lineages::of(qint64 id) const {
    for (auto it = restores.crbegin(); it != restores.crend(); ++it) {
        if (id > it->second) {
            return it->first;
        }
    }
    return {};
}

// Each restore becomes an object {"at", "after"} in a compact array, which fromText reads back in
// the same order.
QString Lineages::toText() const {
    QJsonArray array;
    for (const auto& [at, after] : restores) {
        array.append(QJsonObject{{u"at"_s, at}, {u"after"_s, after}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

Lineages Lineages::fromText(const QString& text) {
    Lineages lineages;
    // Text that is not a JSON array, including an empty setting, gives no restores.
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const auto& value : array) {
        const QJsonObject object = value.toObject();
        const QString at = object.value(u"at"_s).toString();
        // A restore with a missing or empty "at" is dropped. A missing "after" reads as 0.
        if (!at.isEmpty()) {
            lineages.restores.emplace_back(at, object.value(u"after"_s).toInteger());
        }
    }
    return lineages;
}

Lineages readLineages(sqlite::Database& journal, bool& added) {
    added = false;
    Lineages lineages =
        Lineages::fromText(store::readSetting(journal, QString::fromUtf16(kLineagesSetting)).value_or(QString()));
    const std::optional<QString> at = store::readSetting(journal, u"RestoredAt"_s);
    if (!at || at->isEmpty()) {
        return lineages;
    }
    // The restore is looked up by its RestoredAt, so the one the journal records is added once and
    // not again on each later read.
    for (const auto& restore : lineages.restores) {
        if (restore.first == *at) {
            return lineages;
        }
    }
    // `ok` stays false when the setting is missing or is not a number.
    bool ok = false;
    const qint64 after = store::readSetting(journal, u"RestoredMaxEventId"_s).value_or(QString()).toLongLong(&ok);
    // Without the backup's highest id, no entry can be told new: none is moved to a new line.
    if (!ok) {
        return lineages;
    }
    lineages.restores.emplace_back(*at, after);
    added = true;
    return lineages;
}

} // namespace velmora::team
