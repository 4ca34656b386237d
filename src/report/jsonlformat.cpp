// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/jsonlformat.h"

#include "report/escaping.h"

namespace velmora::report {

namespace {

// Writes one JSON object and a newline per entry. begin and end write nothing, so a period without
// entries gives empty output.
class JsonLinesWriter : public EntryWriter {
public:
    explicit JsonLinesWriter(Utf8Writer& out) : out_(out) {}
    void begin() override {}
    void entry(const Entry& e) override {
        out_.ascii("{\"id\":").number(e.id);
        // The person key, and the changed and journal keys below, appear only on entries that have
        // a person. An entry without a person has only id, date, theme, theme_id and note.
        if (e.person) {
            out_.ascii(",\"person\":");
            writeJsonString(out_, *e.person);
        }
        out_.ascii(",\"date\":");
        // A null date is written as JSON null, while any other date is written as a string.
        if (e.date.isNull()) {
            out_.ascii("null");
        } else {
            writeJsonString(out_, e.date);
        }
        out_.ascii(",\"theme\":");
        if (e.themeName) {
            writeJsonString(out_, *e.themeName);
        } else {
            out_.ascii("null");
        }
        out_.ascii(",\"theme_id\":");
        if (e.themeId) {
            out_.number(*e.themeId);
        } else {
            out_.ascii("null");
        }
        out_.ascii(",\"note\":");
        writeJsonString(out_, e.note);
        if (e.person) {
            // A team's: when the entry was last changed (null if never), and its journal.
            out_.ascii(",\"changed\":");
            if (e.changedAt) {
                writeJsonString(out_, *e.changedAt);
            } else {
                out_.ascii("null");
            }
            out_.ascii(",\"journal\":");
            // A missing journal is written as an empty string, never as null, unlike changed.
            writeJsonString(out_, e.journal.value_or(QString()));
        }
        out_.ascii("}\n");
    }
    void end() override {}

private:
    Utf8Writer& out_;
};

} // namespace

std::unique_ptr<EntryWriter> makeJsonLinesWriter(Utf8Writer& out) {
    return std::make_unique<JsonLinesWriter>(out);
}

} // namespace velmora::report
