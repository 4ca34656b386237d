// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of the program for the fault tests: the real window, offscreen, with its journal in
// FOLDER, types numbered notes and presses Add, and tells the parent on standard output what
// became of each one. A line is written only once the press has returned, each with one
// write(2), so a kill can cut no line in half.
//
// Usage: velmora-faultchild FOLDER TAG COUNT [--wait]
//   COUNT 0 adds until killed; --wait holds the first add until a line comes on standard input,
//   so that several copies, once all started, add at the same moment.
//
// Lines, tab-separated:
//   ready                          the window is up with its journal connected
//   added   ID NOTE                Add returned with the note stored under ID
//   failed  NOTE KEPT MESSAGE      Add showed MESSAGE in the error box; KEPT is 1 when the memo
//                                  still held the note and the theme box still "Без темы"
//   done                           COUNT notes were stored
#include "app/mainform.h"
#include "support/uisupport.h"
#include "ui/application.h"
#include "ui/combobox.h"
#include "ui/memo.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

// A failed Add is pressed again, as a user would, but never for ever.
constexpr int kMaxFailuresPerNote = 40;

void say(const QStringList& fields) {
    const QByteArray line = fields.join(u'\t').toUtf8() + '\n';
    // One write per line, so the parent never reads half of one.
    if (::write(STDOUT_FILENO, line.constData(), static_cast<size_t>(line.size())) != line.size()) {
        std::_Exit(3);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const bool wait = argc == 5 && std::strcmp(argv[4], "--wait") == 0;
    if (argc != 4 && !wait) {
        std::fprintf(stderr, "usage: velmora-faultchild FOLDER TAG COUNT [--wait]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    const int count = QString::fromLocal8Bit(argv[3]).toInt();

    // The program as if installed in FOLDER, where it finds the journal beside itself.
    velmora::ui::overrideProgramFilePath(folder + (folder.endsWith(u'/') ? u"velmora"_s : u"/velmora"_s));
    velmora::test::DialogRecorder boxes;
    velmora::app::TMainForm form;
    if (!boxes.errors.empty() || !form.Connect.connected()) {
        std::fprintf(stderr, "velmora-faultchild: the journal did not open: %s\n",
                     qUtf8Printable(boxes.errors.empty() ? QString() : boxes.errors.front().text));
        return 1;
    }
    form.show();
    say({u"ready"_s});
    char go[16];
    if (wait && std::fgets(go, sizeof go, stdin) == nullptr) {
        return 1;
    }

    for (int n = 0; count == 0 || n < count; ++n) {
        const QString note = u"%1#%2"_s.arg(tag).arg(n);
        velmora::test::typeText(form.Memo, note);
        for (int failures = 0;;) {
            const std::size_t shown = boxes.errors.size();
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            if (boxes.errors.size() == shown && form.Memo->text().isEmpty()) {
                say({u"added"_s, QString::number(form.ETblid.asInteger()), note});
                break;
            }
            const QString message = boxes.errors.size() > shown ? boxes.errors.back().text : u"(no error box)"_s;
            const bool kept = form.Memo->text() == note && form.CB->itemIndex() == 0;
            say({u"failed"_s, note, kept ? u"1"_s : u"0"_s, message});
            if (++failures == kMaxFailuresPerNote) {
                return 1;
            }
            if (!kept) {
                form.Memo->clear();
                velmora::test::typeText(form.Memo, note);
            }
        }
    }
    say({u"done"_s});
    return 0;
}
