// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/mainform.h"
#include "support/journalfixture.h"
#include "support/uisupport.h"

#include <QDate>

#include <memory>

namespace velmora::test {

// The program as a user meets it: the real window, started from a folder whose journal is the
// fixture's, on a day the test chooses, with every box answered by the recorder.
class AppFixture {
public:
    explicit AppFixture(QDate today = QDate(2026, 3, 15), bool withJournal = true);
    ~AppFixture();

    JournalFixture journal;
    DialogRecorder boxes;

    // Builds the window (running its start-up) and shows it, active, with the focus where
    // start-up put it.
    app::TMainForm& start();
    app::TMainForm& form() { return *form_; }

private:
    std::unique_ptr<app::TMainForm> form_;
};

} // namespace velmora::test
