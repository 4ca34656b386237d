// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comboboxaccessible.h"

#include "ui/combobox.h"

#include <QAbstractItemView>

namespace velmora::ui {

// Its accessibility role is that of a combo box, whatever kind of widget the box is.
ComboBoxAccessible::ComboBoxAccessible(TComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

TComboBox* ComboBoxAccessible::box() const {
    return static_cast<TComboBox*>(widget());
}

QString ComboBoxAccessible::text(QAccessible::Text t) const {
    // The value is what the edit field shows, so a screen reader reads the typed or picked text as
    // the value and keeps the name apart from it.
    if (t == QAccessible::Value) {
        return box()->text();
    }
    // The name: the accessible name, else the label tied to the box; never the text it shows.
    return QAccessibleWidget::text(t);
}

int ComboBoxAccessible::childCount() const {
    // One more than the base gives: the list view is put in front of the base's children.
    return QAccessibleWidget::childCount() + 1;
}

QAccessibleInterface* ComboBoxAccessible::child(int index) const {
    // Index 0 is the drop-down view; every other index moves down by one, so index 1 is the base's
    // child 0.
    if (index == 0) {
        return QAccessible::queryAccessibleInterface(box()->view());
    }
    return QAccessibleWidget::child(index - 1);
}

int ComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // The reverse of child(): the view is 0, base index i becomes i + 1, and the base's negative
    // "not mine" stays -1.
    if (child != nullptr && child->object() == box()->view()) {
        return 0;
    }
    const int index = QAccessibleWidget::indexOfChild(child);
    return index < 0 ? -1 : index + 1;
}

QStringList ComboBoxAccessible::actionNames() const {
    return {showMenuAction()};
}

void ComboBoxAccessible::doAction(const QString& actionName) {
    // Only the show-menu action is offered; any other name does nothing.
    if (actionName == showMenuAction()) {
        box()->showPopup();
    }
}

} // namespace velmora::ui
