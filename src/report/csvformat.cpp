// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/csvformat.h"

#include "report/escaping.h"

namespace velmora::report {

namespace {

class CsvWriter : public EntryWriter {
public:
    CsvWriter(Utf8Writer& out, bool withPerson) : out_(out), withPerson_(withPerson) {}
    void begin() override {
        out_.ascii(withPerson_ ? "id,person,date,theme,note,changed,journal\r\n" : "id,date,theme,note\r\n");
    }
    void entry(const Entry& e) override {
        out_.number(e.id) << ',';
        if (withPerson_) {
            writeCsvField(out_, e.person.value_or(QString()));
            out_ << ',';
        }
        writeCsvField(out_, e.date);
        out_ << ',';
        if (e.themeId) {
            writeCsvField(out_, e.themeLabel());
        }
        out_ << ',';
        writeCsvField(out_, e.note);
        if (withPerson_) {
            // A team's: when the entry was last changed (empty if never), and its journal, since
            // one person's journals each number their entries from 1.
            out_ << ',';
            writeCsvField(out_, e.changedAt.value_or(QString()));
            out_ << ',';
            writeCsvField(out_, e.journal.value_or(QString()));
        }
        out_.ascii("\r\n");
    }
    void end() override {}

private:
    Utf8Writer& out_;
    bool withPerson_;
};

} // namespace

std::unique_ptr<EntryWriter> makeCsvWriter(Utf8Writer& out, bool withPerson) {
    return std::make_unique<CsvWriter>(out, withPerson);
}

} // namespace velmora::report
