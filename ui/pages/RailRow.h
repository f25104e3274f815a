#pragma once

// One page of the sidebar rail: the page's symbol in its colour, its short title, and at the
// trailing end an optional alert dot and an optional live badge. The selected row stands on
// the brand gradient with a mint glow, everything on it white; the pointer tints a row
// faintly. A click anywhere on the row runs its action (the rail selects the page).
//
// The rail is one stop in the Tab order: the selected row takes the focus, and Up and Down (Home
// and End) ask for the page before or after it (the first or the last). To a screen reader a
// row is a page tab, selected with its page, its badge as description.
//
// A row repaints only when what it shows changes: setting an equal badge, alert or selection
// does nothing. A changed badge rolls its changed characters upward into place.

#include "app/SidebarItem.h"
#include "ui/kit/BigStat.h"

#include <QAbstractButton>
#include <optional>

class QVariantAnimation;

namespace vellicor {

class RailRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit RailRow(SidebarItem item, QWidget* parent = nullptr);

    SidebarItem item() const { return item_; }

    bool selected() const { return selected_; }
    void setSelected(bool selected);

    const std::optional<QString>& badge() const { return badge_; }
    void setBadge(std::optional<QString> badge);

    bool alert() const { return alert_; }
    void setAlert(bool alert);

    bool hovering() const { return hovering_; }

signals:
    // Up or Down (-1, +1), Home or End (-2, +2) pressed on the focused row.
    void stepRequested(int step);

public:
    // Where the parts are drawn, in the row's coordinates.
    QRectF symbolRect() const;
    QRectF alertDotRect() const; // empty without the dot
    QRectF badgeRect() const;    // empty without a badge

    // True while a change (selection, hover, badge) is still being animated.
    bool animating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int height = 30;
    static constexpr int padX = 10;
    static constexpr double radius = 10;
    static constexpr double dotSide = 7;
    static constexpr int selectMs = 220, hoverMs = 150;
    // The badge's roll. Its frames come on the clock of the overview's figures and heartbeat,
    // which move after the same sample (FrameClock.h), so the window draws all of them in one
    // pass.
    static constexpr int rollMs = 240;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateAccessibleTexts();
    // Moves `level` to `target`, animated while the row is on screen.
    void animate(QVariantAnimation*& animation, double& level, double target, int ms);
    void updateGlow();
    double badgeWidth(const QString& text) const;
    // Where a rolling badge draws: the wider of its old and new text.
    QRect rollArea() const;

    SidebarItem item_;
    bool selected_ = false;
    bool hovering_ = false;
    bool alert_ = false;
    std::optional<QString> badge_;
    QString previousBadge_;  // what the badge rolls away from
    double selectLevel_ = 0; // 0 plain … 1 selected
    double hoverLevel_ = 0;
    double roll_ = 1; // 0 just changed … 1 settled
    QVariantAnimation* selectAnimation_ = nullptr;
    QVariantAnimation* hoverAnimation_ = nullptr;
    FrameAnimation* rollTimeLine_ = nullptr;
};

} // namespace vellicor
