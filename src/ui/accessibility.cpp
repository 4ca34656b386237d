// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accessibility.h"

#include "ui/calendar.h"
#include "ui/calendaraccessible.h"
#include "ui/combobox.h"
#include "ui/comboboxaccessible.h"
#include "ui/memo.h"
#include "ui/memoaccessible.h"
#include "ui/spinedit.h"
#include "ui/spineditaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace velmora::ui {

namespace {

QAccessibleInterface* accessibleFor(const QString& /*key*/, QObject* object) {
    if (auto* calendar = qobject_cast<TCalendar*>(object)) {
        return new CalendarAccessible(calendar);
    }
    if (auto* spin = qobject_cast<TSpinEdit*>(object)) {
        return new SpinEditAccessible(spin);
    }
    if (auto* memo = qobject_cast<TMemo*>(object)) {
        return new MemoAccessible(memo);
    }
    if (auto* box = qobject_cast<TComboBox*>(object)) {
        return new ComboBoxAccessible(box);
    }
    // A top-level window made of a plain QWidget would otherwise read as a nameless client area
    // ("filler"); a screen reader announces a window by its role and title.
    if (auto* widget = qobject_cast<QWidget*>(object);
        widget != nullptr && widget->isWindow() && widget->metaObject()->superClass() == &QWidget::staticMetaObject) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

} // namespace

void installAccessibility() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(accessibleFor);
        installed = true;
    }
}

} // namespace velmora::ui
