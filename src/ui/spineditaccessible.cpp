// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/spineditaccessible.h"

#include "ui/application.h"
#include "ui/spinedit.h"

namespace velmora::ui {

// Announced with the SpinBox role; its number comes through the value interface answered below.
SpinEditAccessible::SpinEditAccessible(TSpinEdit* spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}

TSpinEdit* SpinEditAccessible::spin() const {
    return static_cast<TSpinEdit*>(widget());
}

QString SpinEditAccessible::text(QAccessible::Text t) const {
    // The value text is the field's text as it stands, so a text value() cannot parse is still
    // read out as typed.
    if (t == QAccessible::Value) {
        return spin()->text();
    }
    return QAccessibleWidget::text(t);
}

// The value interface is this object itself, through its second base class; every other interface
// goes to the widget base.
void* SpinEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QVariant SpinEditAccessible::currentValue() const {
    // Not clamped: an out-of-range text gives a value outside the bounds reported below.
    return spin()->value();
}

void SpinEditAccessible::setCurrentValue(const QVariant& value) {
    // As the arrow keys do: the clamping write, its change handler guarded like any other.
    runHandler([this, &value] { spin()->setValue(value.toInt()); });
}

QVariant SpinEditAccessible::maximumValue() const {
    return spin()->maxValue();
}

QVariant SpinEditAccessible::minimumValue() const {
    return spin()->minValue();
}

QVariant SpinEditAccessible::minimumStepSize() const {
    return 1;
}

} // namespace velmora::ui
