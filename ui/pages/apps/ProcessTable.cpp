/*
 * Shows processes as a flat, scrolling table with its own cell and header painting, one selected
 * row, a context menu and keyboard access. Callers pass in lists already filtered and ordered; the
 * model holds the current one, and rows are turned into process ids before anything acts on them.
 * The selection is carried across samples by id, not by row. While it is visible the table asks
 * the Monitor for thread data. Its colours are derived from the palette and set again when that
 * changes.
 */
#include "ui/pages/apps/ProcessTable.h"

#include "sampling/Monitor.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/SystemColors.h"
#include "ui/pages/apps/PillImage.h"
#include "ui/pages/apps/ProcessActions.h"
#include "ui/pages/apps/ProcessTableModel.h"
#include "ui/pages/apps/RowTexts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cmath>
#include <unistd.h>

namespace vellicor {

namespace {

// Space between the name and its pill; it counts both in the width kept free and in the pill's
// position.
constexpr double pillGap = 6;

// Draws the cells straight with the painter: the row's band or selection, then the text cut
// to the column, the process name with its "root" pill, the parent in the secondary style.
// The style's item drawing lays every cell's text out as a paragraph, which cost several
// times as much for a table whose every row changes with each sample.
class ProcessCellDelegate : public QStyledItemDelegate {
public:
    // The texts are measured and laid out in this font, not in the option's, so the table sets its
    // own font before it creates the delegate.
    ProcessCellDelegate(const QFont& font, QObject* parent)
        : QStyledItemDelegate(parent), texts_(font) {}

    // The text's distance from the cell's edges, also the column titles'.
    static constexpr int textMargin = 4;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QPalette& pal = option.palette;
        // A window in the background uses the inactive colours, so the selection dims with it.
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, pal.color(group, QPalette::Highlight));
        else if (option.features & QStyleOptionViewItem::Alternate)
            painter->fillRect(option.rect, pal.color(group, QPalette::AlternateBase));

        QColor colour = pal.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        // A selected row keeps the highlight's text colour in this column too, or grey text would
        // stand on the highlight.
        if (!selected && index.column() == ProcessTableModel::parentColumn)
            colour = secondaryColor(pal);
        const bool root = index.column() == ProcessTableModel::processColumn &&
                          index.data(ProcessTableModel::rootRole).toBool();
        // The picture is asked for at the paint device's pixel ratio, so it is sharp on each
        // screen, and in the text colour on a selected row.
        const QPixmap pill =
            root ? pillImage(QStringLiteral("root"), selected ? colour : secondaryColor(pal),
                             painter->device()->devicePixelRatioF())
                 : QPixmap();
        // Kept free before the text is cut, so a long name is shortened and the pill stays
        // visible. In a cell 200 wide the margins leave 192; a pill of 30 with its gap takes 36,
        // and the name gets 156. Without a pill nothing is taken off, and a very narrow column
        // stops at 0.
        const double pillWidth = root ? pill.deviceIndependentSize().width() + pillGap : 0;

        const QRect textRect = option.rect.adjusted(textMargin, 0, -textMargin, 0);
        const QString text = texts_.fitted(index.data(Qt::DisplayRole).toString(),
                                           std::max(0.0, textRect.width() - pillWidth));
        // The view uses one painter for many cells, so the pen is put back afterwards.
        painter->save();
        painter->setPen(colour);
        texts_.draw(*painter, textRect, text);
        if (root)
            painter->drawPixmap(
                QPointF(textRect.left() + texts_.width(text) + pillGap,
                        textRect.center().y() + 0.5 - pill.deviceIndependentSize().height() / 2),
                pill);
        painter->restore();
    }

private:
    // Painting reuses the layout of texts it drew before.
    mutable RowTexts texts_;
};

// The column titles: small secondary text on the panel, with a hairline under them and
// between the columns, instead of the style's raised buttons.
class ColumnHeader : public QHeaderView {
public:
    explicit ColumnHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setFont(kitFont(11, QFont::DemiBold));
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setHighlightSections(false);
        setSectionsMovable(false);
        // Titles do not react to clicks: the order comes with the list, and sorting in the view is
        // off as well.
        setSectionsClickable(false);
        // The panel shows through, as it does through the rows.
        viewport()->setAutoFillBackground(false);
    }

    QSize sizeHint() const override {
        // Rounds the line height up before adding the padding: 13.2 gives 14 + 10 = 24.
        return {QHeaderView::sizeHint().width(), int(std::ceil(lineHeight(font()))) + 10};
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        const QColor line = withOpacity(primaryColor(palette()), 0.1);
        painter->save();
        // rect.bottom() is the last pixel row inside the section, so the hairline is not cut off.
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), line);
        // The last column has no divider at the table's edge. The others stop 4 pixels short at
        // both ends: 16 high in a header of 24.
        if (section + 1 < count())
            painter->fillRect(QRect(rect.right(), rect.top() + 4, 1, rect.height() - 8), line);
        painter->setFont(font());
        painter->setPen(secondaryColor(palette()));
        const QString title =
            model()->headerData(section, orientation(), Qt::DisplayRole).toString();
        // The same margin as the cells', so each title stands exactly over its column's text.
        const int margin = ProcessCellDelegate::textMargin;
        painter->drawText(rect.adjusted(margin, 0, -margin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          title);
        painter->restore();
    }
};

} // namespace

ProcessTable::ProcessTable(AppState& state, Monitor& monitor, QWidget* parent)
    : QTableView(parent), state_(state), monitor_(monitor),
      model_(new ProcessTableModel(::getuid(), this)) {
    // The model has to be in place before the header is set up, because the header has sections to
    // size only once it knows the model's columns.
    setModel(model_);
    setFont(kitFont(13));
    setItemDelegate(new ProcessCellDelegate(font(), this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMinimumHeight(minimumTableHeight);
    // The panel behind the table shows through it.
    viewport()->setAutoFillBackground(false);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    // Fixed heights spare the view from measuring rows when their contents change.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(rowHeight);

    auto* columns = new ColumnHeader(this);
    setHorizontalHeader(columns);
    columns->setMinimumSectionSize(40);
    // The process column takes the width that the fixed columns leave over, as there is no
    // horizontal scroll bar to reach anything beyond the edge.
    columns->setSectionResizeMode(ProcessTableModel::processColumn, QHeaderView::Stretch);
    const std::pair<int, int> widths[] = {{ProcessTableModel::pidColumn, pidWidth},
                                          {ProcessTableModel::cpuColumn, cpuWidth},
                                          {ProcessTableModel::memoryColumn, memoryWidth},
                                          {ProcessTableModel::threadsColumn, threadsWidth},
                                          {ProcessTableModel::parentColumn, parentWidth}};
    for (auto [column, width] : widths) {
        columns->setSectionResizeMode(column, QHeaderView::Fixed);
        columns->resizeSection(column, width);
    }

    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        openInspector({model_->processes()[std::size_t(index.row())].pid});
    });
    applyColours();
}

ProcessTable::~ProcessTable() {
    // Withdraws the request if the table is destroyed while visible; a hide event sent by the base
    // destructor would no longer reach this class's hideEvent.
    wantThreads(false);
}

void ProcessTable::setProcesses(std::vector<ProcessUsage> processes) {
    // Read as a process id before the model changes, since afterwards the same row may belong to
    // another process.
    const auto selected = selection();
    model_->setProcesses(std::move(processes));
    if (!selected) return;
    // The rows stay where they are; the selection goes with its process to the row it moved
    // to, or away with it.
    const auto row = model_->rowOf(*selected);
    const QModelIndexList now = selectionModel()->selectedRows();
    // If the process kept its row the selection is left untouched, so no selection change is
    // signalled for nothing. If it moved, say from row 3 to row 7, it is selected anew there; if
    // it is gone, the selection is cleared.
    if (row && now.size() == 1 && now.front().row() == *row) return;
    if (row)
        selectionModel()->setCurrentIndex(model_->index(*row, 0),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
    else
        selectionModel()->clear();
}

void ProcessTable::setCurrentUser(std::uint32_t uid) {
    model_->setCurrentUser(uid);
}

std::optional<std::int32_t> ProcessTable::selection() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) return std::nullopt;
    return model_->processes()[std::size_t(rows.front().row())].pid;
}

// Expects viewport coordinates, as indexAt does. The set holds one id, or none where the point is
// below the last row.
std::set<std::int32_t> ProcessTable::rowsAt(QPoint point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return {};
    return {model_->processes()[std::size_t(index.row())].pid};
}

// The caller shows the menu, which then deletes itself on closing. The two signal actions fix the
// process's start time now, so a menu left open over several samples still means the process it
// was opened on. No id gives a menu without items.
QMenu* ProcessTable::makeMenu(const std::set<std::int32_t>& pids) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto pid = firstSelectedPID(pids);
    if (!pid) return menu;
    menu->addAction(QStringLiteral("Inspect"), this,
                    [this, pid = *pid] { inspectProcess(state_, pid); });
    menu->addAction(QStringLiteral("Quit Process"), this, quitProcessAction(monitor_, *pid));
    menu->addAction(QStringLiteral("Force Quit Process"), this,
                    forceQuitProcessAction(monitor_, *pid));
    return menu;
}

void ProcessTable::openInspector(const std::set<std::int32_t>& pids) {
    if (const auto pid = firstSelectedPID(pids)) inspectProcess(state_, *pid);
}

void ProcessTable::keyPressEvent(QKeyEvent* event) {
    // Keypad Enter carries the keypad modifier, which would otherwise fail the test for no
    // modifiers.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool menuKey = event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
    const bool enter =
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
    // Without a selection the keys go on to the base class.
    if ((menuKey || enter) && selection()) {
        if (enter) {
            openInspector({*selection()});
        } else {
            // The positions can stay empty, because the keyboard branch of contextMenuEvent works
            // out its own place from the current row.
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            contextMenuEvent(&menu);
        }
        return;
    }
    QTableView::keyPressEvent(event);
}

void ProcessTable::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard (the Menu key, Shift+F10): the selected process, the menu below its
    // row.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex current = selectionModel()->currentIndex();
        // Needs both: the selection names the process, the current index gives the row to place
        // the menu at.
        if (!selection() || !current.isValid()) return;
        QMenu* menu = makeMenu({*selection()});
        const QRect row = visualRect(current);
        // 40 pixels in from the row's left edge and at its lower edge, so the row stays readable
        // above the menu.
        menu->popup(viewport()->mapToGlobal(QPoint(row.left() + 40, row.bottom())));
        return;
    }
    // The scroll area hands over the viewport's events in the viewport's coordinates.
    QMenu* menu = makeMenu(rowsAt(event->pos()));
    // A menu without items would show as an empty frame.
    if (menu->actions().isEmpty()) {
        // Deleted by hand, since a menu that was never shown is never closed and so would not
        // delete itself.
        delete menu;
        return;
    }
    menu->popup(event->globalPos());
}

void ProcessTable::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    wantThreads(true);
}

void ProcessTable::hideEvent(QHideEvent* event) {
    QTableView::hideEvent(event);
    wantThreads(false);
}

// Shared by show, hide and destructor. The stored flag drops repeats, so the Monitor hears on and
// off strictly in turn.
void ProcessTable::wantThreads(bool on) {
    if (on == wantsThreads_) return;
    wantsThreads_ = on;
    monitor_.setWantThreads(on);
}

void ProcessTable::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyColours();
}

// setPalette itself causes a palette change, which leads back here through changeEvent. The
// comparison with the colours already set ends that round; without it the two would call each
// other endlessly.
void ProcessTable::applyColours() {
    // Rows alternate with a faint band of the foreground, on whatever the panel shows.
    QPalette p = palette();
    const QColor band = withOpacity(primaryColor(p), 0.035);
    if (p.color(QPalette::Base) == Qt::transparent && p.color(QPalette::AlternateBase) == band)
        return;
    // The base is transparent so the panel shows, and the delegate paints the alternate colour on
    // every other row.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::AlternateBase, band);
    setPalette(p);
}

} // namespace vellicor
