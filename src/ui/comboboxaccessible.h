// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

namespace velmora::ui {

class TComboBox;

// The theme box as assistive technology knows a combo box, named by its label (or its accessible
// name) rather than by the text it shows; the text is its value. Its list comes first among its
// children, then its edit field.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(TComboBox* box);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    TComboBox* box() const;
};

} // namespace velmora::ui
