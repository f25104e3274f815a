/*
 * Lays out, paints and operates a table of apps whose open entries show their processes beneath
 * them. relayout() turns the app list, the set of open apps and the monitor's processes into a
 * flat list of lines with rectangles and finished texts; painting, hit testing, keyboard and menus
 * all read that list. Line indexes hold only until the next relayout, so what must survive a
 * sample is kept by identity: the current row by app id and pid, a press by app id. The selected
 * app lives in the shared navigation state, while open apps and hover belong to the table.
 */
#include "ui/pages/apps/AppTable.h"

#include "app/AppState.h"
#include "app/MenuCommands.h"
#include "model/Formatters.h"
#include "model/Text.h"
#include "platform/FileRevealer.h"
#include "sampling/ListSorts.h"
#include "sampling/Monitor.h"
#include "ui/kit/AppIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"
#include "ui/pages/apps/AppTableAccessible.h"
#include "ui/pages/apps/PillImage.h"
#include "ui/pages/apps/ProcessActions.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <csignal>
#include <map>
#include <utility>

namespace vellicor {

namespace {

constexpr int headerPadY = 4;
constexpr int appPadY = 6;
constexpr int processPadY = 3;
constexpr int emptyInset = 8;
constexpr double chevronFrame = 10;
constexpr double appCellSpacing = 9;
constexpr double minimumSpacer = 4;
// The gaps in this group are shared by painting and by the geometry methods for the pill and the
// quit button, so drawn and reported places agree.
constexpr double pidGap = 6;
constexpr double quitSymbolSize = 13; // the button's label at the body size

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// The value is already a percentage here and is passed on unscaled, unlike the function of the
// same name beside the vitals card, which takes a share.
QString percentText(double percent) {
    return text(formatPercent(percent));
}

QString bytesText(double bytes) {
    return text(formatBytes(bytes));
}

// A rate from 1024 bytes per second up, "—" below.
QString trafficText(double bytesPerSecond) {
    return bytesPerSecond >= 1024 ? bytesText(bytesPerSecond) + QStringLiteral("/s")
                                  : QStringLiteral("—");
}

// A name as a menu item shows it: "&" would mark a shortcut and a tab would start the
// shortcut column.
QString menuName(const std::string& name) {
    return menuText(text(replacingControlCharacters(name)));
}

QFont headerFont() {
    QFont font = kitFont(10, QFont::DemiBold, FontDesign::rounded);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

// Names and other outside texts on one line: a control character (a line break in a process
// name) would break the row's line.
QString rowText(const std::string& s) {
    return text(replacingControlCharacters(s));
}

// Painting and busyPillRect() both take the pill from here, so the width measured is the width
// drawn. The ratio keeps the image sharp on a scaled screen.
QPixmap busyPill(const QPalette& palette, double ratio) {
    return pillImage(QStringLiteral("busy"),
                     systemColor(SystemColor::orange, appearanceOf(palette)), ratio);
}

} // namespace

// An app selected beforehand starts out open, so its processes show at once. The last call lays
// out the table without apps: the header and the empty message.
AppTable::AppTable(const PageEnvironment& env, bool compact, QWidget* parent)
    : QWidget(parent), monitor_(env.monitor), state_(env.app), compact_(compact),
      headerTexts_(headerFont()), nameTexts_(kitFont(13, QFont::Medium)),
      valueTexts_(kitFont(12.5, QFont::Normal, FontDesign::rounded)), processTexts_(kitFont(11.5)),
      emptyTexts_(kitFont(13)) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFocusRingRadius(this, rowRadius);
    installAppTableAccessible();
    setAccessibleName(compact ? QStringLiteral("Top apps") : QStringLiteral("Apps"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (const auto& selected = state_.selectedApp()) expanded_.insert(*selected);
    // Selection is not stored in the lines, so relayout()'s comparison cannot see it change; a
    // change repaints the whole table instead.
    connect(&state_, &AppState::selectedAppChanged, this, qOverload<>(&QWidget::update));
    relayout();
}

// The old list is kept until relayout() is done, because the old lines refer to their apps by
// index into it.
void AppTable::setApps(std::vector<AppUsage> apps) {
    const std::vector<AppUsage> before = std::exchange(apps_, std::move(apps));
    relayout(&before);
}

// The app row becomes current before the layout changes, so closing an app whose process was
// current leaves the keyboard on the app's row.
void AppTable::toggle(const std::string& appId) {
    state_.setSelectedApp(appId);
    current_ = RowKey{appId, std::nullopt};
    // erase() returns how many entries it removed: 0 means the app was closed, so it is opened.
    if (!expanded_.erase(appId)) expanded_.insert(appId);
    relayout();
}

// Needs one text for each rectangle of cellRects(), 3 when compact and 7 otherwise, since
// paintHeader() indexes one by the other.
QStringList AppTable::headerTexts() const {
    QStringList texts = {QStringLiteral("APP"), QStringLiteral("CPU"), QStringLiteral("MEMORY")};
    if (!compact_)
        texts << QStringLiteral("ENERGY") << QStringLiteral("DISK") << QStringLiteral("NETWORK")
              << QStringLiteral("PROCS");
    return texts;
}

// Places the columns from the right edge inward and gives the name whatever is left. When compact,
// cells[2] ends at the right inset, cells[1] stands before it and cells[0] fills the rest. In a
// widget too narrow for the figures the name's width is held at 0 rather than going negative.
std::vector<QRectF> AppTable::cellRects(const QRectF& rect) const {
    const QRectF inner = rect.adjusted(insetX, 0, -insetX, 0);
    std::vector<double> widths = {valueWidth, valueWidth};
    if (!compact_)
        widths.insert(widths.end(), {valueWidth, valueWidth, valueWidth, processesWidth});
    double right = inner.right();
    std::vector<QRectF> cells(widths.size() + 1);
    for (std::size_t i = widths.size(); i-- > 0;) {
        cells[i + 1] = QRectF(right - widths[i], inner.top(), widths[i], inner.height());
        right -= widths[i];
    }
    cells[0] =
        QRectF(inner.left(), inner.top(), std::max(0.0, right - inner.left()), inner.height());
    return cells;
}

// Rebuilds every line from the current apps, then decides how little to repaint. Pass the previous
// app list after a new sample to compare line by line; without it, as after toggle(), the whole
// table is redrawn. The set of open apps is left alone, so an app that drops out of the list and
// returns is open again.
void AppTable::relayout(const std::vector<AppUsage>* before) {
    const std::vector<Line> previous = std::exchange(lines_, {});
    const QRectF previousHeader = headerRect_, previousEmpty = emptyRect_;
    const std::optional<std::size_t> previousHovered = hovered_;

    // The process rows of the open apps: one pass over the sample, then each app's processes
    // busiest first (equal CPU in the sample's order).
    std::map<std::string, std::vector<ProcessUsage>, std::less<>> processes;
    // Makes an empty list for each open app. The map's keys then act as the filter below, so
    // processes of closed apps are never copied.
    for (const AppUsage& app : apps_)
        if (expanded_.count(app.id)) processes[app.id];
    if (!processes.empty()) {
        for (const ProcessUsage& p : monitor_.snapshot().processes) {
            // A process without a group belongs to no app and has no row here.
            if (!p.groupID) continue;
            auto found = processes.find(*p.groupID);
            if (found != processes.end()) found->second.push_back(p);
        }
        for (auto& [id, list] : processes)
            sortProcessesByCPU(list);
    }

    const double width = this->width();
    double y = 0;
    headerRect_ = QRectF(0, 0, width, headerPadY * 2 + lineHeight(headerTexts_.font()));
    y = headerRect_.bottom();
    // Row heights come from the fonts and the icon alone, never from the width, which is why a
    // resize needs no new layout.
    const double appHeight = appPadY * 2 + std::max({iconSize, lineHeight(nameTexts_.font()),
                                                     lineHeight(valueTexts_.font())});
    const double processHeight = processPadY * 2 + lineHeight(processTexts_.font());

    for (std::size_t i = 0; i < apps_.size(); ++i) {
        const AppUsage& app = apps_[i];
        Line line;
        line.kind = Line::Kind::app;
        // An index into apps_, meaningful only together with the list it was built from.
        line.app = i;
        y += spacing;
        line.rect = QRectF(0, y, width, appHeight);
        y += appHeight;
        line.cells << rowText(app.name) << percentText(app.cpu)
                   << bytesText(static_cast<double>(app.memory));
        // One flag for each figure, without one for the name: warm[0] belongs to cells[1]. Both
        // limits are strict, so a value exactly at the limit stays plain.
        line.warm = {app.cpu > busyCPU, app.memory > largeMemory};
        if (!compact_) {
            // Below 0.05 a single decimal would round to "0.0", so a dash stands there instead.
            line.cells << (app.energy >= 0.05 ? text(formatFixed(app.energy, 1)) + " W"
                                              : QStringLiteral("—"))
                       << trafficText(app.diskRead + app.diskWrite)
                       << trafficText(app.netIn + app.netOut) << QString::number(app.pids.size());
            // Fills the flags up to all six figures; paintApp() reads one for every column.
            line.warm.insert(line.warm.end(), {false, false, false, false});
        }
        lines_.push_back(std::move(line));

        auto open = processes.find(app.id);
        if (open == processes.end()) continue;
        for (ProcessUsage& p : open->second) {
            Line row;
            row.kind = Line::Kind::process;
            row.app = i;
            y += spacing;
            row.rect = QRectF(0, y, width, processHeight);
            y += processHeight;
            // The order differs from an app's line: the pid takes index 1, so CPU is at 2 and
            // memory at 3. paintProcess() and cellText() rely on this.
            row.cells << rowText(p.name) << QString::number(p.pid) << percentText(p.cpu)
                      << bytesText(static_cast<double>(p.memory));
            // Threads are counted only while the flat list is on screen, so here the count
            // would always read 0: the cell stays empty.
            if (!compact_) row.cells << QString();
            // Moved only after the texts above were made from it.
            row.process = std::move(p);
            lines_.push_back(std::move(row));
        }
    }

    emptyRect_ = QRectF();
    if (apps_.empty()) {
        y += spacing;
        emptyRect_ = QRectF(0, y, width, emptyInset * 2 + lineHeight(emptyTexts_.font()));
        y = emptyRect_.bottom();
    }

    // The current row is gone with its process: its app takes its place; gone with its app, the
    // table has none.
    if (current_ && !currentLine()) {
        current_->pid.reset();
        if (!currentLine()) current_.reset();
    }

    // The row under the pointer may be another one now.
    hovered_ = pointer_ ? lineAt(*pointer_) : std::nullopt;
    // Rounded up so that the last row keeps its lower edge. The resize this may cause only sets
    // widths again and does not lead back here.
    setFixedHeight(int(std::ceil(y)));

    // A new sample mostly changes a few figures: only the lines that show something else are
    // drawn again (a resize repaints what it uncovers by itself).
    if (!before || previous.size() != lines_.size() || previousHeader != headerRect_ ||
        previousEmpty != emptyRect_) {
        // With another number of lines, or a moved header or empty message, old and new lines no
        // longer pair up by index, so nothing finer is tried.
        update();
        // Rows came or went: a screen reader reads the table again.
        if (previous.size() != lines_.size() || !before) {
            QAccessibleTableModelChangeEvent change(this,
                                                    QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&change);
        }
        return;
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& was = previous[i];
        const Line& is = lines_[i];
        // Hover counts as content, because the highlight and the quit button come with it.
        // Comparing the optional with i is true only if it holds that very index.
        bool same = was.kind == is.kind && was.rect == is.rect && was.cells == is.cells &&
                    was.warm == is.warm && (previousHovered == i) == (hovered_ == i);
        if (same && is.kind == Line::Kind::app) {
            // The row's selection, disclosure and icon follow the app, not its texts.
            const AppUsage& a = (*before)[was.app];
            const AppUsage& b = apps_[is.app];
            same = a.id == b.id && a.bundlePath == b.bundlePath;
        } else if (same) {
            same = was.process.pid == is.process.pid;
        }
        if (same) continue;
        // The same app's row with new figures (most samples): only the figures that changed.
        // A change of a figure's warmth also shows or hides the name's "busy" pill, and a
        // process row lays its cells out otherwise: those are drawn again whole.
        const bool sameRow =
            is.kind == Line::Kind::app && was.kind == is.kind && was.rect == is.rect &&
            was.warm == is.warm && was.cells.size() == is.cells.size() && !is.cells.isEmpty() &&
            was.cells[0] == is.cells[0] && (previousHovered == i) == (hovered_ == i) &&
            (*before)[was.app].id == apps_[is.app].id &&
            (*before)[was.app].bundlePath == apps_[is.app].bundlePath;
        if (!sameRow) {
            update(is.rect.toAlignedRect());
            continue;
        }
        const std::vector<QRectF> cells = cellRects(is.rect);
        // Starts at 1 because the name is known to be equal. If only the CPU text differs, only
        // that one cell is redrawn, widened by a pixel on each side for strokes that touch its
        // edge.
        for (std::size_t k = 1; k < cells.size() && k < std::size_t(is.cells.size()); ++k)
            if (was.cells[qsizetype(k)] != is.cells[qsizetype(k)])
                update(cells[k].toAlignedRect().adjusted(-1, 0, 1, 0));
    }
}

// The lines are sorted from top to bottom, so a binary search finds the first one ending below the
// point. The test after it rejects the header, the gaps between rows and places beyond the sides.
std::optional<std::size_t> AppTable::lineAt(QPointF point) const {
    auto it = std::upper_bound(lines_.begin(), lines_.end(), point.y(),
                               [](double y, const Line& l) { return y < l.rect.bottom(); });
    if (it == lines_.end() || !it->rect.contains(point)) return std::nullopt;
    return std::size_t(it - lines_.begin());
}

// Only the hovered app row has the button; any other index gives an empty rectangle, which
// contains no point, so callers can test a position without checking first.
QRectF AppTable::quitButtonRect(std::size_t index) const {
    if (index >= lines_.size() || lines_[index].kind != Line::Kind::app || hovered_ != index)
        return {};
    const QRectF cell = cellRects(lines_[index].rect)[0];
    const double side = symbolSide(quitSymbolSize);
    // Centred on the row and flush with the end of the name cell; nameRight() keeps the name clear
    // of it.
    return {cell.right() - side, cell.center().y() - side / 2, side, side};
}

QString AppTable::quitHelp(std::size_t index) const {
    if (index >= lines_.size() || lines_[index].kind != Line::Kind::app) return {};
    return QStringLiteral("Quit ") + lines_[index].cells[0];
}

// Where the name and its pill must end. On the hovered row the button and one more gap are taken
// off, so a long name gets shorter under the pointer. The index must be valid; callers check it.
double AppTable::nameRight(std::size_t index) const {
    const QRectF cell = cellRects(lines_[index].rect)[0];
    double right = cell.right() - appCellSpacing - minimumSpacer;
    if (hovered_ == index) right -= symbolSide(quitSymbolSize) + appCellSpacing;
    return right;
}

// Repeats paintApp()'s arithmetic: the name begins 28 plus the icon size after the cell's left
// edge (10 chevron, 9 gap, icon, 9 gap), and the pill follows the shortened name. Change both
// together. The rectangle is empty for a row without a pill.
QRectF AppTable::busyPillRect(std::size_t index) const {
    if (index >= lines_.size() || lines_[index].kind != Line::Kind::app) return {};
    const Line& line = lines_[index];
    if (!(apps_[line.app].cpu > busyCPU)) return {};
    const QSizeF pill = busyPill(palette(), devicePixelRatioF()).deviceIndependentSize();
    const QRectF cell = cellRects(line.rect)[0];
    const double nameLeft = cell.left() + chevronFrame + appCellSpacing + iconSize + appCellSpacing;
    const double room = std::max(0.0, nameRight(index) - pill.width() - appCellSpacing - nameLeft);
    const double nameWidth = nameTexts_.width(nameTexts_.fitted(line.cells[0], room));
    return {nameLeft + nameWidth + appCellSpacing, cell.center().y() - pill.height() / 2,
            pill.width(), pill.height()};
}

// ---- painting ----

void AppTable::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF exposed = event->rect();
    if (headerRect_.intersects(exposed)) paintHeader(painter);
    // Skips the lines that end above the exposed area; the loop then stops at the first one that
    // starts below it, so a long table costs only its visible rows.
    auto first = std::upper_bound(lines_.begin(), lines_.end(), exposed.top(),
                                  [](double y, const Line& l) { return y < l.rect.bottom(); });
    for (auto it = first; it != lines_.end() && it->rect.top() <= exposed.bottom(); ++it) {
        if (it->kind == Line::Kind::app)
            paintApp(painter, std::size_t(it - lines_.begin()));
        else
            paintProcess(painter, *it);
    }
    if (const auto current = currentLine(); current && hasFocus()) {
        painter.setPen(QPen(Palette::mint(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Drawn after the rows, so their fills do not cover it. The inset of 0.75 is half the
        // pen's width, which keeps the outline inside the row and lets updateLine() erase all of
        // it.
        painter.drawPath(continuousRoundedRect(
            lines_[*current].rect.adjusted(0.75, 0.75, -0.75, -0.75), rowRadius));
    }
    if (apps_.empty() && emptyRect_.intersects(exposed)) {
        painter.setPen(secondaryColor(palette()));
        emptyTexts_.draw(painter,
                         emptyRect_.adjusted(emptyInset, emptyInset, -emptyInset, -emptyInset),
                         QStringLiteral("Nothing matches."));
    }
}

void AppTable::paintHeader(QPainter& painter) const {
    painter.setPen(tertiaryColor(palette()));
    const QStringList texts = headerTexts();
    const auto cells = cellRects(headerRect_.adjusted(0, headerPadY, 0, -headerPadY));
    for (std::size_t i = 0; i < cells.size(); ++i)
        headerTexts_.draw(painter, cells[i], texts[int(i)], i > 0);
}

// The stored line supplies the texts, while selection, open state and icon are looked up from the
// app. A selected row keeps its tint under the pointer, as the hover tint is drawn only for the
// others.
void AppTable::paintApp(QPainter& painter, std::size_t index) const {
    const Line& line = lines_[index];
    const AppUsage& app = apps_[line.app];
    const QPalette& pal = palette();
    const bool selected = state_.selectedApp() == app.id;
    if (selected)
        painter.fillPath(continuousRoundedRect(line.rect, rowRadius),
                         withOpacity(Palette::mint(), 0.12));
    else if (hovered_ == index)
        painter.fillPath(continuousRoundedRect(line.rect, rowRadius),
                         withOpacity(primaryColor(pal), 0.05));

    const auto cells = cellRects(line.rect);
    const QRectF cell = cells[0];
    const double cy = cell.center().y();
    double x = cell.left();

    // The disclosure chevron, pointing down while the app is open.
    const double chevronSide = symbolSide(9);
    painter.save();
    // The origin moves to the chevron's centre so that the quarter turn happens in place;
    // restore() brings the row's coordinates back for what follows.
    painter.translate(x + chevronFrame / 2, cy);
    if (expanded_.count(app.id)) painter.rotate(90);
    paintSymbol(painter, QStringLiteral("chevron.right"),
                QRectF(-chevronFrame / 2, -chevronFrame / 2, chevronFrame, chevronFrame),
                chevronSide, tertiaryColor(pal));
    painter.restore();
    x += chevronFrame + appCellSpacing;

    const std::optional<QString> path =
        app.bundlePath ? std::optional(text(*app.bundlePath)) : std::nullopt;
    paintIcon(painter, appIcon(path), QRectF(x, cy - iconSize / 2, iconSize, iconSize));
    x += iconSize + appCellSpacing;

    const bool busy = app.cpu > busyCPU;
    const QPixmap pill = busy ? busyPill(pal, painter.device()->devicePixelRatioF()) : QPixmap();
    const QSizeF pillSize = busy ? pill.deviceIndependentSize() : QSizeF();
    // The pill's width is reserved before the name is fitted, so the name is cut and the pill
    // always has its place. The lower bound of 0 covers a column narrower than its fixed parts.
    const double room =
        std::max(0.0, nameRight(index) - x - (busy ? pillSize.width() + appCellSpacing : 0));
    const QString name = nameTexts_.fitted(line.cells[0], room);
    painter.setPen(primaryColor(pal));
    nameTexts_.drawAt(painter, x, cell, name);
    if (busy)
        painter.drawPixmap(
            QPointF(x + nameTexts_.width(name) + appCellSpacing, cy - pillSize.height() / 2), pill);

    if (hovered_ == index)
        paintSymbol(painter, QStringLiteral("xmark.circle.fill"), quitButtonRect(index),
                    symbolSide(quitSymbolSize), secondaryColor(pal));

    const QColor orange = systemColor(SystemColor::orange, appearanceOf(pal));
    for (std::size_t i = 1; i < cells.size(); ++i) {
        // The flags have no entry for the name, hence one less than the column.
        painter.setPen(line.warm[i - 1] ? orange : primaryColor(pal));
        valueTexts_.draw(painter, cells[i], line.cells[int(i)], true);
    }
}

void AppTable::paintProcess(QPainter& painter, const Line& line) const {
    const QPalette& pal = palette();
    const auto cells = cellRects(line.rect);
    // A reference to the table's own text helper for process rows, so names are fitted and
    // measured in the font that relayout() used for the row height.
    RowTexts& texts = processTexts_;

    // The name gives way first, cut in the middle, so the pid after it always shows.
    const double left = cells[0].left() + processIndent;
    const QString& pid = line.cells[1];
    const QString name = texts.fitted(
        line.cells[0], std::max(0.0, cells[0].right() - left - pidGap - texts.width(pid)),
        Qt::ElideMiddle);
    painter.setPen(secondaryColor(pal));
    texts.drawAt(painter, left, line.rect, name);
    painter.setPen(tertiaryColor(pal));
    texts.drawAt(painter, left + texts.width(name) + pidGap, line.rect, pid);

    painter.setPen(secondaryColor(pal));
    // Memory and CPU sit under the app's columns although their texts come one index later, after
    // the pid.
    texts.draw(painter, cells[1], line.cells[2], true);
    texts.draw(painter, cells[2], line.cells[3], true);
}

// ---- the pointer ----

void AppTable::setHovered(std::optional<std::size_t> line) {
    if (line == hovered_) return;
    if (hovered_ && *hovered_ < lines_.size()) update(lines_[*hovered_].rect.toAlignedRect());
    hovered_ = line;
    if (hovered_) update(lines_[*hovered_].rect.toAlignedRect());
}

void AppTable::mouseMoveEvent(QMouseEvent* event) {
    // Kept so that relayout() can find the row under a resting pointer after the rows have moved.
    pointer_ = event->position();
    setHovered(lineAt(*pointer_));
}

void AppTable::leaveEvent(QEvent* event) {
    // Forgotten before the hover is cleared; otherwise the next sample would light the row up
    // again with the pointer gone.
    pointer_.reset();
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

// Only remembers what was pressed; the action waits for the release. A press on a process row or
// outside the rows remembers nothing.
void AppTable::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pointer_ = event->position();
    // The button exists only on the hovered row, so the hover is brought up to date before its
    // rectangle is asked for.
    setHovered(lineAt(*pointer_));
    pressedApp_.reset();
    pressedQuit_ = false;
    if (!hovered_ || lines_[*hovered_].kind != Line::Kind::app) return;
    // The app itself, not its row: a sample may move the rows before the button comes up.
    pressedApp_ = apps_[lines_[*hovered_].app].id;
    pressedQuit_ = quitButtonRect(*hovered_).contains(event->position());
}

// Acts only if the release lands on the row of the app that was pressed, wherever that row is by
// now. Quitting needs both press and release on the button; if only one of them was there, the row
// is toggled.
void AppTable::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const auto pressed = std::move(pressedApp_);
    const bool onQuit = pressedQuit_;
    // An optional that was moved from still counts as holding a value, so it is cleared
    // explicitly.
    pressedApp_.reset();
    pressedQuit_ = false;
    const auto index = lineAt(event->position());
    if (!pressed || !index || lines_[*index].kind != Line::Kind::app) return;
    const AppUsage& app = apps_[lines_[*index].app];
    if (app.id != *pressed) return;
    if (onQuit && quitButtonRect(*index).contains(event->position()))
        monitor_.quit(app, false);
    else
        toggle(app.id);
}

// A double click arrives as press, release, double click, release. Passing the third on as a press
// arms the last release, so an app row toggles twice and ends as it began. On a process row it
// opens the inspection instead.
void AppTable::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto index = lineAt(event->position());
    if (event->button() == Qt::LeftButton && index && lines_[*index].kind == Line::Kind::process) {
        inspectProcess(state_, lines_[*index].process.pid);
        return;
    }
    // On an app row the second click of a double click is one more click.
    mousePressEvent(event);
}

void AppTable::contextMenuEvent(QContextMenuEvent* event) {
    // The Menu key opens the current row's menu below its name.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        if (const auto current = currentLine()) {
            const QRect r = lines_[*current].rect.toAlignedRect();
            // 40 pixels in from the row's left edge and at its bottom, the same place that
            // Shift+F10 uses.
            openMenu(*current, mapToGlobal(QPoint(r.left() + 40, r.bottom())));
        }
        return;
    }
    const auto index = lineAt(event->pos());
    // No row, no menu: the header, the gaps and the empty message have none.
    if (!index) return;
    makeMenu(*index)->popup(event->globalPos());
}

bool AppTable::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto index = lineAt(help->pos());
        // Off the hovered row the button's rectangle is empty, so the help shows only where the
        // button is drawn.
        if (index && quitButtonRect(*index).contains(help->pos())) {
            // The name is converted from plain text, so characters such as "<" in it are shown and
            // not read as markup. The rectangle makes the tip vanish once the pointer leaves the
            // button.
            QToolTip::showText(help->globalPos(),
                               Qt::convertFromPlainText(quitHelp(*index), Qt::WhiteSpaceNoWrap),
                               this, quitButtonRect(*index).toAlignedRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void AppTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rows span the width; everything across them is placed when painting.
    const double width = this->width();
    // Only the widths change. Tops and heights stay valid from the last relayout().
    headerRect_.setWidth(width);
    if (apps_.empty()) emptyRect_.setWidth(width);
    for (Line& line : lines_)
        line.rect.setWidth(width);
}

void AppTable::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Colours are looked up while painting and none are stored, so a repaint is enough for a new
    // palette.
    if (event->type() == QEvent::PaletteChange) update();
}

// ---- the keyboard ----

const std::optional<std::string>& AppTable::selectedAppId() const {
    return state_.selectedApp();
}

// Searches by identity each time, because a stored index would point at another row once a sample
// reorders the table. A key without a pid means the app's own row, one with a pid a process row of
// that app.
std::optional<std::size_t> AppTable::currentLine() const {
    if (!current_) return std::nullopt;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (apps_[line.app].id != current_->app) continue;
        if (!current_->pid && line.kind == Line::Kind::app) return i;
        if (current_->pid && line.kind == Line::Kind::process && line.process.pid == *current_->pid)
            return i;
    }
    return std::nullopt;
}

void AppTable::updateLine(std::optional<std::size_t> line) {
    if (line && *line < lines_.size()) update(lines_[*line].rect.toAlignedRect());
}

// Moves the keyboard's row and takes the selection along, to the owning app when the row is a
// process. An index past the end is ignored.
void AppTable::setCurrentLine(std::size_t index) {
    if (index >= lines_.size()) return;
    // Looked up before current_ changes, so that the row losing the outline can be repainted as
    // well.
    const auto before = currentLine();
    const Line& line = lines_[index];
    const std::string& app = apps_[line.app].id;
    current_ = RowKey{app, line.kind == Line::Kind::process ? std::optional(line.process.pid)
                                                            : std::nullopt};
    // Moving among the rows of one app leaves the selection as it is and avoids announcing it
    // again.
    if (state_.selectedApp() != app) state_.setSelectedApp(app);
    updateLine(before);
    updateLine(index);
    // The table scrolls with its page: the page brings the row into view.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget()) {
            const QRect r = line.rect.toAlignedRect();
            const QPoint centre = mapTo(area->widget(), r.center());
            // The margin is measured from the row's centre: for a row 30 high it is 23, the half
            // height of 15 plus 8, so the whole row shows with a little space around it.
            area->ensureVisible(centre.x(), centre.y(), 0, r.height() / 2 + 8);
            break;
        }
    }
    // A screen reader hears of the move only while the table has the focus; focusInEvent() tells
    // it when the focus arrives later.
    if (hasFocus()) notifyAppTableFocus(this, index);
}

// A process row opens its inspection, an app row opens or closes.
void AppTable::activate(std::size_t index) {
    if (index >= lines_.size()) return;
    const Line& line = lines_[index];
    if (line.kind == Line::Kind::process) {
        inspectProcess(state_, line.process.pid);
        return;
    }
    // A copy, because toggle() rebuilds the lines and the reference above must not be used after
    // it. The row's index is looked up again for the same reason.
    const std::string app = apps_[line.app].id;
    toggle(app);
    if (const auto now = currentLine()) notifyAppTableFocus(this, *now);
}

void AppTable::openMenu(std::size_t index, QPoint globalPos) {
    makeMenu(index)->popup(globalPos);
}

void AppTable::keyPressEvent(QKeyEvent* event) {
    // Arrows and Enter on the number pad carry the keypad modifier; without masking it they would
    // count as modified keys and be passed on.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const auto current = currentLine();
    if (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        if (current) {
            const QRect r = lines_[*current].rect.toAlignedRect();
            openMenu(*current, mapToGlobal(QPoint(r.left() + 40, r.bottom())));
        }
        return;
    }
    // Combinations with modifiers, and any key in an empty table, go to the base class. Past this
    // point there is at least one line, so the last index cannot wrap below 0.
    if (mods != Qt::NoModifier || lines_.empty()) return QWidget::keyPressEvent(event);
    // Without a current row the first key starts at the selected app, or at the top.
    std::size_t at = 0;
    if (current) {
        at = *current;
    } else if (state_.selectedApp()) {
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].kind == Line::Kind::app &&
                apps_[lines_[i].app].id == *state_.selectedApp())
                at = i;
    }
    const std::size_t last = lines_.size() - 1;
    const Line& line = lines_[at];
    const bool open = line.kind == Line::Kind::app && expanded_.count(apps_[line.app].id);
    switch (event->key()) {
    case Qt::Key_Up:
        // Without a current row the first press only makes the starting row current; later ones
        // move, and stop at the ends. With five lines, Down on index 4 stays at 4.
        setCurrentLine(current && at > 0 ? at - 1 : at);
        return;
    case Qt::Key_Down:
        setCurrentLine(current && at < last ? at + 1 : at);
        return;
    case Qt::Key_Home:
        setCurrentLine(0);
        return;
    case Qt::Key_End:
        setCurrentLine(last);
        return;
    case Qt::Key_Right:
        // Right first opens a closed app, and pressed again steps to the row after it, which is
        // its first process if it has any. On a process row it does nothing.
        if (!current) return setCurrentLine(at);
        if (line.kind == Line::Kind::app && !open) return activate(at);
        if (open && at < last) setCurrentLine(at + 1);
        return;
    case Qt::Key_Left:
        if (!current) return setCurrentLine(at);
        // Left undoes that: an open app closes, and a process row leads up to its app. A closed
        // app stays as it is.
        if (open) return activate(at);
        if (line.kind == Line::Kind::process) {
            for (std::size_t i = at; i-- > 0;)
                if (lines_[i].kind == Line::Kind::app) return setCurrentLine(i);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!current) setCurrentLine(at);
        activate(at);
        return;
    case Qt::Key_Space:
        if (!current) setCurrentLine(at);
        // Space only opens and closes apps; on a process row it just makes the row current, while
        // Enter inspects it.
        if (line.kind == Line::Kind::app) activate(at);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// The outline is drawn only with the focus, so gaining and losing it each repaint the current row.
void AppTable::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (const auto current = currentLine()) {
        updateLine(current);
        notifyAppTableFocus(this, *current);
    }
}

void AppTable::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    updateLine(currentLine());
}

// The column counts from 0, the name; a row or column out of range gives an empty rectangle.
QRectF AppTable::cellRect(std::size_t index, std::size_t column) const {
    if (index >= lines_.size()) return {};
    const auto cells = cellRects(lines_[index].rect);
    return column < cells.size() ? cells[column] : QRectF();
}

// Follows what is drawn under each heading, so a process row's pid is not reported and its columns
// past memory are empty.
QString AppTable::cellText(std::size_t index, std::size_t column) const {
    if (index >= lines_.size()) return {};
    const Line& line = lines_[index];
    if (line.kind == Line::Kind::app)
        return column < std::size_t(line.cells.size()) ? line.cells[int(column)] : QString();
    // A process row: name, pid, CPU, memory under the app, CPU and memory columns.
    switch (column) {
    case 0:
        return line.cells[0];
    case 1:
        return line.cells[2];
    case 2:
        return line.cells[3];
    default:
        return {};
    }
}

// ---- menus ----

FileRevealer& AppTable::revealer() const {
    // Created on the first call and shared by all tables; it serves wherever no other revealer has
    // been set.
    static DesktopFileRevealer desktop;
    return revealer_ ? *revealer_ : desktop;
}

// Returns a menu that the caller has to pop up. An index out of range gives an empty one.
QMenu* AppTable::makeMenu(std::size_t index) {
    auto* menu = new QMenu(this);
    // The menu is opened without waiting for it, so it deletes itself on closing; otherwise each
    // one would stay with the table as its child.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (index >= lines_.size()) return menu;
    const Line& line = lines_[index];
    if (line.kind == Line::Kind::app) {
        // A copy, like the process below. Samples go on arriving while the menu is open and
        // replace the lists, yet an entry must act on what the menu was opened for.
        const AppUsage app = apps_[line.app];
        // An app without processes gets no such entry, which also keeps front() from being called
        // on an empty list.
        if (!app.pids.empty())
            menu->addAction(QStringLiteral("Inspect Main Process"), this,
                            [this, pid = app.pids.front()] { inspectProcess(state_, pid); });
        if (app.bundlePath)
            menu->addAction(QStringLiteral("Show in Files"), this,
                            [this, path = *app.bundlePath] { revealer().reveal(path); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Quit ") + menuName(app.name), this,
                        [this, app] { monitor_.quit(app, false); });
        menu->addAction(QStringLiteral("Force Quit ") + menuName(app.name), this,
                        [this, app] { monitor_.quit(app, true); });
    } else {
        const ProcessUsage process = line.process;
        menu->addAction(QStringLiteral("Inspect"), this,
                        [this, pid = process.pid] { inspectProcess(state_, pid); });
        // SIGTERM asks the process to end and leaves it time to clean up, and it may be ignored;
        // the SIGKILL of the next entry cannot be caught.
        menu->addAction(QStringLiteral("Quit Process"), this,
                        [this, process] { signalProcess(monitor_, SIGTERM, process); });
        menu->addAction(QStringLiteral("Force Quit Process"), this,
                        [this, process] { signalProcess(monitor_, SIGKILL, process); });
    }
    return menu;
}

} // namespace vellicor
