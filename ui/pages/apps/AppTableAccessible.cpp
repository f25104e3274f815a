/*
 * Presents the apps table to Qt's accessibility as a grid of cells, though the table paints its
 * rows itself and has no widget per cell. A factory hands Qt a table interface for an AppTable,
 * and that interface creates cells on demand, registers them with Qt and remembers their ids by
 * row and column. A cell keeps a guarded pointer and its place, and looks up text, state and
 * position in the table at each query. Cell ids live until the table model changes or the
 * interface goes, so a cell can outlast its row and has to check that it is still valid.
 */
#include "ui/pages/apps/AppTableAccessible.h"

#include "ui/pages/apps/AppTable.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <map>
#include <utility>

namespace vellicor {

namespace {

class TableAccessible;

// One cell: it holds only its place and reads the table whenever asked.
class CellAccessible : public QAccessibleInterface,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface {
public:
    // The place is not checked here: cellAt refuses negative and too large indexes before it makes
    // a cell, and isValid tests only the upper bounds afterwards.
    CellAccessible(AppTable* table, int row, int column)
        : table_(table), row_(row), column_(column) {}

    // Turns false when the table is destroyed or has shrunk past this place. With 10 lines a cell
    // of row 9 is valid; after an app closes and 7 lines are left it is not, until the table grows
    // again. Whatever indexes lines() has to ask this first.
    bool isValid() const override {
        return table_ && row_ < int(table_->lines().size()) &&
               column_ < int(table_->headerTexts().size());
    }
    // A cell has no QObject of its own, so Qt can know it only by the id it gets when cellAt
    // registers it.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_ ? table_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(table_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        const auto& line = table_->lines()[std::size_t(row_)];
        if (t == QAccessible::Name)
            return table_->cellText(std::size_t(row_), std::size_t(column_));
        // The process id is read out only with the first cell of a process line, from the text in
        // cells[1]: "812" there becomes "PID 812". App lines and the other columns have no
        // description.
        if (t == QAccessible::Description && column_ == 0 &&
            line.kind == AppTable::Line::Kind::process)
            return QStringLiteral("PID ") + line.cells[1];
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        // toAlignedRect takes the smallest whole-pixel rectangle around the fractional one: a left
        // edge of 10.4 and a width of 20.2 become 10 and 21. The corner then goes from the table's
        // coordinates to the screen's, which accessibility expects.
        const QRect r = table_->cellRect(std::size_t(row_), std::size_t(column_)).toAlignedRect();
        return QRect(table_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        // An invalid cell answers with this one flag and returns, because expandable() and the
        // lookups below index lines() unchecked.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = isSelected();
        const auto current = table_->currentLine();
        // Focus belongs to the whole row here: each cell of the current line reports it while the
        // table has the keyboard, whereas focusChild names the one in column 0.
        s.focused = table_->hasFocus() && current && int(*current) == row_;
        if (!table_->isVisible()) s.invisible = true;
        if (expandable()) {
            s.expandable = true;
            const auto& line = table_->lines()[std::size_t(row_)];
            // An app line refers to its app by index into apps(), and the set of open apps is kept
            // by app id, hence the two steps.
            const bool open = table_->expanded().count(table_->apps()[line.app].id) > 0;
            s.expanded = open;
            s.collapsed = !open;
        }
        return s;
    }

    // Qt finds the cell and action sides only through this cast. The static_cast matters: with
    // several base classes each interface sits at its own address, so a plain `this` turned into
    // void* would point to the wrong one.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // ---- as a table cell ----
    bool isSelected() const override {
        if (!isValid()) return false;
        const auto& line = table_->lines()[std::size_t(row_)];
        // Only the app's own line counts as selected; the process lines under a selected app do
        // not. TableAccessible::selectedRows uses the same test, and the two must agree.
        return line.kind == AppTable::Line::Kind::app &&
               table_->selectedAppId() == table_->apps()[line.app].id;
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // ---- actions: an app opens and closes, any row can be made current ----
    QStringList actionNames() const override {
        QStringList names;
        if (!isValid()) return names;
        if (expandable()) names << toggleAction();
        names << setFocusAction();
        return names;
    }
    void doAction(const QString& name) override {
        if (!isValid()) return;
        // expandable() is asked again, since the row may hold another kind of line by now than
        // when the action names were read.
        if (name == toggleAction() && expandable()) {
            table_->activate(std::size_t(row_));
        } else if (name == setFocusAction()) {
            // Both calls are needed for the cell to read as focused: state() wants the keyboard in
            // the table and this line as the current one.
            table_->setFocus(Qt::OtherFocusReason);
            table_->setCurrentLine(std::size_t(row_));
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Indexes lines() without a check, so callers make sure of isValid() first.
    bool expandable() const {
        return column_ == 0 && table_->lines()[std::size_t(row_)].kind == AppTable::Line::Kind::app;
    }

    // Becomes null by itself when the table is destroyed, which isValid() notices; a plain pointer
    // would dangle in cells that Qt still holds.
    QPointer<AppTable> table_;
    int row_, column_;
};

// The table's own interface. It adds the grid to what QAccessibleWidget knows of the widget, and
// it owns the cells' registrations through cells_.
class TableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TableAccessible(AppTable* table) : QAccessibleWidget(table, QAccessible::Table) {}
    ~TableAccessible() override { clearCells(); }

    // The cast holds because the constructor takes nothing but an AppTable.
    AppTable* table() const { return static_cast<AppTable*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The cells are the children, row by row.
    int childCount() const override { return rowCount() * columnCount(); }
    // Splits a flat index into row and column: with 5 columns, index 12 is row 2, column 2. The
    // test for zero columns keeps the division defined, and indexOfChild reverses the sum (2 * 5 +
    // 2 = 12).
    QAccessibleInterface* child(int index) const override {
        const int columns = columnCount();
        if (index < 0 || columns == 0 || index >= childCount()) return nullptr;
        return cellAt(index / columns, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || child->role() != QAccessible::Cell) return -1;
        auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        if (!cell) return -1;
        return cell->rowIndex() * columnCount() + cell->columnIndex();
    }
    // Takes screen coordinates, as rect() returns them, and tries the cells row by row until one
    // contains the point. Cells not asked for before are created on the way.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int row = 0; row < rowCount(); ++row)
            for (int column = 0; column < columnCount(); ++column)
                if (QAccessibleInterface* c = cellAt(row, column); c->rect().contains(x, y))
                    return c;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const auto current = table()->currentLine();
        return current && table()->hasFocus() ? cellAt(int(*current), 0) : nullptr;
    }

    // ---- as a table ----
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // The one place where cells are made. Registering hands the cell to Qt's cache, so the map
    // keeps an id and not an owning pointer; asking twice for one place gives the same object,
    // which lets a screen reader recognise it.
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
        const auto key = std::pair(row, column);
        auto found = cells_.find(key);
        if (found != cells_.end()) return QAccessible::accessibleInterface(found->second);
        auto* cell = new CellAccessible(table(), row, column);
        cells_[key] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }
    int columnCount() const override { return int(table()->headerTexts().size()); }
    int rowCount() const override { return int(table()->lines().size()); }
    QString columnDescription(int column) const override {
        const QStringList headers = table()->headerTexts();
        return column >= 0 && column < headers.size() ? headers[column] : QString();
    }
    QString rowDescription(int) const override { return {}; }
    // Selection goes by whole rows, so one selected app in a table of 5 columns makes 5 selected
    // cells.
    int selectedCellCount() const override { return int(selectedRows().size()) * columnCount(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> list;
        for (int row : selectedRows())
            for (int column = 0; column < columnCount(); ++column)
                list << cellAt(row, column);
        return list;
    }
    QList<int> selectedColumns() const override { return {}; }
    // Searches all lines each time and stores nothing, so it cannot lag behind the table. The list
    // is empty when no app line matches the selected id.
    QList<int> selectedRows() const override {
        QList<int> rows;
        const auto& lines = table()->lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == AppTable::Line::Kind::app &&
                table()->selectedAppId() == table()->apps()[lines[i].app].id)
                rows << int(i);
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    bool selectRow(int row) override {
        if (row < 0 || row >= rowCount()) return false;
        table()->setCurrentLine(std::size_t(row));
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Qt calls this when the table sends a table model change event. Interfaces handed out earlier
    // are deleted here, and the next query makes new ones for the rows there are now.
    void modelChange(QAccessibleTableModelChangeEvent*) override { clearCells(); }

private:
    // Deleting by id removes each cell from Qt's cache and frees it. The map is emptied
    // afterwards, or cellAt would look up ids that no longer exist.
    void clearCells() {
        for (const auto& [key, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    // Ids by (row, column). It is mutable because Qt's const queries fill it through cellAt.
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};

// Qt passes class names with their namespace, so the string has to follow any renaming of the
// class or namespace. Null means "not mine" and lets Qt go on to its other factories.
QAccessibleInterface* appTableFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("vellicor::AppTable"))
        if (auto* table = qobject_cast<AppTable*>(object)) return new TableAccessible(table);
    return nullptr;
}

} // namespace

void installAppTableAccessible() {
    // The static's initialiser runs on the first call only, so repeated calls do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(appTableFactory);
        return true;
    }();
    (void)installed;
}

void notifyAppTableFocus(AppTable* table, std::size_t line) {
    // With no assistive client listening, no interface or cell is built for a mere key press.
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(table);
    auto* tableIface = iface ? iface->tableInterface() : nullptr;
    if (!tableIface) return;
    // A line out of range gives no cell and so no event. The event is built from the interface
    // because the cell has no QObject to name.
    if (QAccessibleInterface* cell = tableIface->cellAt(int(line), 0)) {
        QAccessibleEvent focus(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

} // namespace vellicor
