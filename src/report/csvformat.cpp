#include "report/csvformat.h"

#include "report/escaping.h"

namespace velmora::report {

namespace {

class CsvWriter : public EntryWriter {
public:
    explicit CsvWriter(Utf8Writer& out) : out_(out) {}
    void begin() override { out_.ascii("id,date,theme,note\r\n"); }
    void entry(const Entry& e) override {
        out_.number(e.id) << ',';
        writeCsvField(out_, e.date);
        out_ << ',';
        if (e.themeId) {
            writeCsvField(out_, e.themeLabel());
        }
        out_ << ',';
        writeCsvField(out_, e.note);
        out_.ascii("\r\n");
    }
    void end() override {}

private:
    Utf8Writer& out_;
};

} // namespace

std::unique_ptr<EntryWriter> makeCsvWriter(Utf8Writer& out) {
    return std::make_unique<CsvWriter>(out);
}

} // namespace velmora::report
