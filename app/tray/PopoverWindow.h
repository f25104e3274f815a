#pragma once

// The frameless popup that holds a metric popover, hung below its tray icon. It closes when
// the user clicks anywhere outside it or presses Escape, and deletes itself once closed.

#include <QRect>
#include <QWidget>
#include <functional>

namespace vellicor {

class ColorSchemeFollower;
class MetricPopover;

// The top-left corner of a popup of `size`: centred under `anchor` (the tray icon's place on
// the screen), or under the pointer when the host gives no place; above it instead when there
// is no room below (a panel at the foot of the screen); then moved as little as needed to lie
// within `screen`.
QPoint popoverPosition(const QRect& anchor, const QPoint& pointer, const QSize& size,
                       const QRect& screen);

class PopoverWindow : public QWidget {
    Q_OBJECT
public:
    // Takes `content`. With `scheme`, the popup has the main window's colours (the theme's
    // light or dark scheme and its accent) and follows their changes.
    PopoverWindow(MetricPopover* content, ColorSchemeFollower* scheme);

    MetricPopover* content() const { return content_; }

    // Shows the popup at `anchor` (empty: at the pointer), and keeps it there as its height
    // changes.
    void showAt(const QRect& anchor);

    // The gap between the icon and the popup.
    static constexpr int gap = 4;

signals:
    // Emitted once, as the popup closes, whatever closed it.
    void closed(PopoverWindow* window);
    // The popup is about to close because the user pressed a mouse button outside it, at
    // `globalPos` on the screen.
    void closedByOutsidePress(PopoverWindow* window, QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place();
    void finish();

    MetricPopover* content_;
    QRect anchor_;
    QPoint pointer_;
    bool finished_ = false;
};

} // namespace vellicor
