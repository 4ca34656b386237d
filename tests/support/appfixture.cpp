// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/appfixture.h"

#include "ui/application.h"
#include "ui/clock.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace velmora::test {

// The clock and the program's path are set before any window exists, putting the program beside
// the fixture's journal on the chosen day.
AppFixture::AppFixture(QDate today, bool withJournal) : journal(withJournal) {
    ui::setClock([today] { return today; });
    ui::overrideProgramFilePath(journal.folder() + u"velmora"_s);
}

AppFixture::~AppFixture() {
    // The window goes first, while clock and path still hold; both are then reset.
    form_.reset();
    ui::setClock({});
    ui::overrideProgramFilePath(QString());
}

app::TMainForm& AppFixture::start() {
    form_ = std::make_unique<app::TMainForm>();
    form_->show();
    form_->activateWindow();
    if (!QTest::qWaitForWindowActive(form_.get())) {
        qWarning("the window did not become active");
    }
    return *form_;
}

} // namespace velmora::test
