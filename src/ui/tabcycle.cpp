// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tabcycle.h"

namespace velmora::ui {

void setTabCycle(std::initializer_list<QWidget*> controls) {
    // Each call moves the second control, with the parts it takes the focus through, right behind
    // the first, so the calls build one unbroken run. Closing the ring with a last call would pull
    // the first control out of that run.
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, control);
        }
        previous = control;
    }
}

} // namespace velmora::ui
