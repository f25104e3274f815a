#pragma once

// The table of apps with their helper processes rolled up: one row per app, in the order the
// caller gives; a click selects an app and opens or closes the list of its processes under it.
// The apps page shows it full width with seven columns, the overview in a compact form with
// three (app, CPU, memory). The caller decides which apps are listed and in which order.
//
// From the keyboard the table is one stop in the Tab order with a current row, outlined while
// the table has the focus: Up and Down (Home, End) move it and select its app, Right opens an
// app and Left closes it (or goes from a process to its app), Return or Space opens or closes
// an app and Return inspects a process, and the Menu key or Shift+F10 opens the row's menu. A
// screen reader sees a table of rows and cells (AppTableAccessible).
//
// The whole table is one painted widget: a sample changes the figures of rows that stay, so
// the rows are plain records laid out anew for each sample and only the part on screen is
// painted. The table is as high as its rows and scrolls with the page. It reads the selection
// from the navigation state and the process rows of open apps from the Monitor's latest sample
// whenever it is given its apps (after each sample); the caller hands them in again then.

#include "app/PageEnvironment.h"
#include "model/Snapshot.h"
#include "ui/pages/apps/RowTexts.h"

#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QMenu;

namespace vellicor {

class AppState;
class FileRevealer;
class Monitor;

class AppTable : public QWidget {
    Q_OBJECT
public:
    // An app chosen before the table appears (the selection of the navigation state) is open
    // from the start.
    AppTable(const PageEnvironment& env, bool compact, QWidget* parent = nullptr);

    // The rows, in display order. Process rows of open apps come from the Monitor's latest
    // sample at this call.
    void setApps(std::vector<AppUsage> apps);
    const std::vector<AppUsage>& apps() const { return apps_; }
    bool compact() const { return compact_; }

    // Where "Show in Files" reveals an app; the desktop's file manager unless set. Not owned.
    void setRevealer(FileRevealer* revealer) { revealer_ = revealer; }

    // The ids of the open apps. Ids of apps that have left the list stay, so such an app opens
    // again if it comes back.
    const std::set<std::string>& expanded() const { return expanded_; }

    // What a click on an app row does: selects the app, then opens it, or closes it when open.
    void toggle(const std::string& appId);

    // ---- what the table shows, for its checks ----

    // One row under the header: an app, or a process of the open app above it.
    struct Line {
        enum class Kind { app, process };
        Kind kind = Kind::app;
        std::size_t app = 0;  // the app's index in `apps()`; for a process row, its app's
        ProcessUsage process; // process rows only
        QRectF rect;          // in the table's coordinates
        // App rows: the name, then one text per value column. Process rows: the name, the
        // pid, CPU, memory, then (full form) the empty threads cell.
        QStringList cells;
        // App rows: true where a value shows in orange (CPU above 80 %, memory above 4 GiB),
        // by value column.
        std::vector<bool> warm;
    };
    const std::vector<Line>& lines() const { return lines_; }
    QStringList headerTexts() const;
    QRectF headerRect() const { return headerRect_; }
    // Where "Nothing matches." stands when there are no apps; empty otherwise.
    QRectF emptyTextRect() const { return emptyRect_; }
    // The horizontal extent of each column (app or name column first) in a row of `rect`.
    std::vector<QRectF> cellRects(const QRectF& rect) const;

    // The row under the pointer, and its quit button (app rows only; shown while hovered).
    std::optional<std::size_t> hoveredLine() const { return hovered_; }
    QRectF quitButtonRect(std::size_t line) const;
    // The help text of an app row's quit button, as plain text.
    QString quitHelp(std::size_t line) const;
    // Whether an app row shows the "busy" pill, and where.
    QRectF busyPillRect(std::size_t line) const;

    // The keyboard's current row, if any; it follows its app or process from sample to sample.
    std::optional<std::size_t> currentLine() const;
    // The app the navigation state has selected.
    const std::optional<std::string>& selectedAppId() const;
    // Makes `line` current (selecting its app) and scrolls it into view.
    void setCurrentLine(std::size_t line);
    // What Return does on a row: opens or closes an app, inspects a process.
    void activate(std::size_t line);
    // The rectangle of the cell at `column` of `line` (columns as in the header), in the
    // table's coordinates.
    QRectF cellRect(std::size_t line, std::size_t column) const;
    // The texts of a line by header column: a process row has its name, CPU and memory under
    // the app, CPU and memory columns, and its pid as the name's detail.
    QString cellText(std::size_t line, std::size_t column) const;

    // A new menu for the row, as a secondary click opens it; it belongs to the table and
    // deletes itself once closed.
    QMenu* makeMenu(std::size_t line);

    static constexpr int valueWidth = 86;
    static constexpr int processesWidth = 50;
    static constexpr int spacing = 2;
    static constexpr int insetX = 8;
    static constexpr double rowRadius = 9;
    static constexpr double iconSize = 22;
    static constexpr int processIndent = 44;
    // Above these an app's CPU (percent of one core) and memory (bytes) show in orange.
    static constexpr double busyCPU = 80;
    static constexpr std::uint64_t largeMemory = 4'294'967'296;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Lays the lines out again. Given the apps shown before, it repaints only the lines that
    // show something else; without them, the whole table.
    void relayout(const std::vector<AppUsage>* before = nullptr);
    std::optional<std::size_t> lineAt(QPointF point) const;
    void setHovered(std::optional<std::size_t> line);
    void paintHeader(QPainter& painter) const;
    void paintApp(QPainter& painter, std::size_t index) const;
    void paintProcess(QPainter& painter, const Line& line) const;
    double nameRight(std::size_t line) const;
    FileRevealer& revealer() const;
    void updateLine(std::optional<std::size_t> line);
    void openMenu(std::size_t line, QPoint globalPos);

    // The keyboard's current row by what it shows: an app, or a process of an app.
    struct RowKey {
        std::string app;
        std::optional<std::int32_t> pid;
    };

    Monitor& monitor_;
    AppState& state_;
    bool compact_;
    FileRevealer* revealer_ = nullptr;
    std::vector<AppUsage> apps_;
    std::set<std::string> expanded_;
    std::vector<Line> lines_;
    QRectF headerRect_;
    QRectF emptyRect_;
    std::optional<std::size_t> hovered_;
    std::optional<QPointF> pointer_;        // where the pointer is while over the table
    std::optional<std::string> pressedApp_; // the app row the button went down on
    bool pressedQuit_ = false;
    std::optional<RowKey> current_;

    // Painting reuses the layout of texts it drew before.
    mutable RowTexts headerTexts_, nameTexts_, valueTexts_, processTexts_, emptyTexts_;
};

} // namespace vellicor
