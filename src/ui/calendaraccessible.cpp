// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/calendaraccessible.h"

#include "ui/calendar.h"
#include "ui/russiandates.h"

namespace velmora::ui {

namespace {

// One cell of the grid: a column header in row 0, a day cell (or a blank one) below.
class CalendarCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // Row and column stay fixed for the cell's life. Each answer is read from the calendar when
    // asked, so after the month changes the same cell names its new day.
    CalendarCell(CalendarAccessible* table, int row, int column) : table_(table), row_(row), column_(column) {}

    // Valid only while the table still reaches its calendar widget. Each method below checks this
    // before touching calendar().
    bool isValid() const override { return calendar() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* parent() const override { return table_; }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}

    // Only the name is given. Headers pass false to russianWeekdayName, where the painted header
    // text passes true.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) {
            return {};
        }
        if (row_ == 0) {
            return russianWeekdayName(calendar()->startOfWeek() + column_, false);
        }
        const int day = calendar()->dayAt(column_, row_);
        // Steps from the chosen date to the cell's day of the same month. For example, with 15
        // March chosen, the cell of day 3 gives addDays(-12), which is 3 March. Blank cells have
        // no name.
        return day == 0 ? QString() : russianDayName(calendar()->date().addDays(day - calendar()->day()));
    }

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect area = calendar()->cellRect(column_, row_);
        // cellRect is in widget coordinates, while accessibility wants screen ones. The top-left
        // corner is mapped, and the size is kept.
        return QRect(calendar()->mapToGlobal(area.topLeft()), area.size());
    }

    QAccessible::Role role() const override { return row_ == 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }

    // Headers and blank cells report no flags. Of the day cells, only the selected one is also
    // focused, and only while the calendar has the focus.
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (row_ == 0 || calendar()->dayAt(column_, row_) == 0) {
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        if (isSelected()) {
            state.selected = true;
            state.focused = calendar()->hasFocus();
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    // selectedCell follows a mouse press that has not yet been released, so the selection moves
    // with the press.
    bool isSelected() const override {
        return isValid() && row_ > 0 && calendar()->selectedCell() == QPoint(column_, row_);
    }
    // A day cell's header is the row-0 cell of its column; cellAt takes the row first.
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        if (row_ == 0) {
            return {};
        }
        return {table_->cellAt(0, column_)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return table_; }

private:
    TCalendar* calendar() const { return table_->calendar(); }

    CalendarAccessible* table_;
    int row_;
    int column_;
};

} // namespace

CalendarAccessible::CalendarAccessible(TCalendar* calendar) : QAccessibleWidget(calendar, QAccessible::Table) {}

// Each registered cell is deleted by its id; an id of 0 marks a cell never made. Each cell keeps a
// pointer to this table, so it is deleted along with it.
CalendarAccessible::~CalendarAccessible() {
    for (const QAccessible::Id id : cells_) {
        if (id != 0) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
}

TCalendar* CalendarAccessible::calendar() const {
    return static_cast<TCalendar*>(widget());
}

QAccessible::State CalendarAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.focusable = true;
    return state;
}

// The value is the chosen date's whole name; every other text comes from the widget base.
QString CalendarAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        return russianDayName(calendar()->date());
    }
    return QAccessibleWidget::text(t);
}

int CalendarAccessible::childCount() const {
    return TCalendar::rowCount * TCalendar::columnCount;
}

// Row-major, as in the calendar's tellSelection: index 10 gives row 1, column 3.
QAccessibleInterface* CalendarAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return cellAt(index / TCalendar::columnCount, index % TCalendar::columnCount);
}

// Only cells already made are compared; a match returns its slot, which is the child() index.
int CalendarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i] != 0 && QAccessible::accessibleInterface(cells_[i]) == child) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QAccessibleInterface* CalendarAccessible::focusChild() const {
    if (!calendar()->hasFocus()) {
        return nullptr;
    }
    const QPoint cell = calendar()->selectedCell();
    return cellAt(cell.y(), cell.x());
}

// The screen point is mapped into the widget. cellAt gives (-1, -1) outside the grid, so the
// column alone tells that case.
QAccessibleInterface* CalendarAccessible::childAt(int x, int y) const {
    const QPoint cell = calendar()->cellAt(calendar()->mapFromGlobal(QPoint(x, y)));
    return cell.x() < 0 ? nullptr : cellAt(cell.y(), cell.x());
}

void* CalendarAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) {
        return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

// A cell's interface is made and registered on the first request, and the same id answers every
// later one. Each cell therefore keeps one interface for the table's life.
QAccessibleInterface* CalendarAccessible::cellAt(int row, int column) const {
    if (row < 0 || row >= TCalendar::rowCount || column < 0 || column >= TCalendar::columnCount) {
        return nullptr;
    }
    QAccessible::Id& id = cells_[static_cast<std::size_t>(row * TCalendar::columnCount + column)];
    if (id == 0) {
        id = QAccessible::registerAccessibleInterface(
            new CalendarCell(const_cast<CalendarAccessible*>(this), row, column));
    }
    return QAccessible::accessibleInterface(id);
}

// The date always has a day in the month shown, so exactly one cell is selected.
int CalendarAccessible::selectedCellCount() const {
    return 1;
}

QList<QAccessibleInterface*> CalendarAccessible::selectedCells() const {
    const QPoint cell = calendar()->selectedCell();
    return {cellAt(cell.y(), cell.x())};
}

// These are the same names that the header cells give as their Name text.
QString CalendarAccessible::columnDescription(int column) const {
    return russianWeekdayName(calendar()->startOfWeek() + column, false);
}

int CalendarAccessible::columnCount() const {
    return TCalendar::columnCount;
}

int CalendarAccessible::rowCount() const {
    return TCalendar::rowCount;
}

} // namespace velmora::ui
