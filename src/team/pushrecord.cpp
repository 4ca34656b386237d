// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/pushrecord.h"

#include "store/settings.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team {

namespace {

// The names under which each part of the record is kept among the journal's settings; reading,
// writing and pushPointForgotten must all use the same ones.
const QString kLastAt = u"TeamLastPushAt"_s;
const QString kLastFailure = u"TeamLastPushFailure"_s;
const QString kPushedThrough = u"TeamPushedThrough"_s;
const QString kHeld = u"TeamTimerHeld"_s;
const QString kPushedJournal = u"TeamPushedJournal"_s;
const QString kVerifiedAt = u"TeamVerifiedAt"_s;
const QString kPushedCount = u"TeamPushedCount"_s;
const QString kThemesDigest = u"TeamThemesDigest"_s;
const QString kNotified = u"TeamFailureNotified"_s;
const QString kUnstorable = u"TeamUnstorableReported"_s;
const QString kUnstorableThemes = u"TeamUnstorableThemesReported"_s;

} // namespace

// A setting that is missing reads as empty text, which toLongLong turns into 0, so a journal never
// pushed gives pushedThrough 0, no failure and an empty themes digest.
PushRecord readPushRecord(sqlite::Database& journal) {
    const auto text = [&journal](const QString& name) { return store::readSetting(journal, name).value_or(QString()); };
    PushRecord record;
    record.lastAt = text(kLastAt);
    record.lastFailure = text(kLastFailure);
    record.pushedThrough = text(kPushedThrough).toLongLong();
    record.held = text(kHeld);
    record.pushedJournal = text(kPushedJournal);
    record.verifiedAt = text(kVerifiedAt);
    // `counted` tells an empty or unparsable count from a real zero: "" gives false and so -1 (not
    // known), while "0" stays 0.
    bool counted = false;
    record.pushedCount = text(kPushedCount).toLongLong(&counted);
    if (!counted || record.pushedCount < 0) {
        record.pushedCount = -1;
    }
    record.themesDigest = text(kThemesDigest);
    record.failureNotified = text(kNotified) == u"1"_s;
    record.unstorableThemesReported = text(kUnstorableThemes).toLongLong();
    // Ids are kept comma-separated; SkipEmptyParts turns an empty setting into an empty set rather
    // than a set holding id 0.
    for (const QString& id : text(kUnstorable).split(u',', Qt::SkipEmptyParts)) {
        record.unstorableReported.insert(id.toLongLong());
    }
    return record;
}

void writePushRecord(const QString& path, const PushRecord& record) {
    // Sorted so that the same set always writes the same text, e.g. {12, 3} as "3,12".
    QList<qint64> ids(record.unstorableReported.cbegin(), record.unstorableReported.cend());
    std::sort(ids.begin(), ids.end());
    QStringList texts;
    for (const qint64 id : std::as_const(ids)) {
        texts << QString::number(id);
    }
    // An unknown count (-1) is written as empty text, which readPushRecord reads back as -1.
    store::writeSettings(path,
                         {{kLastAt, record.lastAt},
                          {kLastFailure, record.lastFailure},
                          {kPushedThrough, QString::number(record.pushedThrough)},
                          {kHeld, record.held},
                          {kPushedJournal, record.pushedJournal},
                          {kVerifiedAt, record.verifiedAt},
                          {kPushedCount, record.pushedCount < 0 ? QString() : QString::number(record.pushedCount)},
                          {kThemesDigest, record.themesDigest},
                          {kNotified, record.failureNotified ? u"1"_s : u""_s},
                          {kUnstorable, texts.join(u',')},
                          {kUnstorableThemes, QString::number(record.unstorableThemesReported)}},
                         // Lost to a power cut, the record only makes the next push send again what
                         // the server holds (its keys take nothing twice) and report once more.
                         store::SettingsDurability::Atomic);
}

// Through 0 and an empty journal id each make run compare the whole journal; the count and the
// themes digest are cleared as unknown, so every theme is sent again.
std::vector<std::pair<QString, QString>> pushPointForgotten() {
    return {
        {kPushedThrough, u"0"_s}, {kPushedJournal, QString()}, {kPushedCount, QString()}, {kThemesDigest, QString()}};
}

} // namespace velmora::team
