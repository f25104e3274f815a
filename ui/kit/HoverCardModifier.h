#pragma once

// A card surface that lights up under the pointer. The caller keeps the hover flag (it is
// usually the card's own) and hands it in; each change of it eases out over 0.15 s: the fill
// brightens, a hairline border and a soft shadow appear and the card rises by one point.
// A tinted card keeps its tinted fill whether or not the pointer is over it.

#include <QColor>
#include <QRegion>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace vellicor {

struct HoverCardLook {
    QColor fill;
    QColor border;
    QColor shadow;
    double shadowRadius;
    QPointF shadowOffset;
    double lift;
};

// The look at hover progress `hover` (0 resting, 1 hovering; between while it changes).
HoverCardLook hoverCardLook(double hover, std::optional<QColor> tint, const QPalette& palette);

// Paints the card's fill and border for `look` on `rect` with corner `radius`, where `region`
// (a repaint's) asks, or all of it.
void paintHoverCard(QPainter& painter, const QRectF& rect, double radius, const HoverCardLook& look,
                    const std::optional<QRegion>& region = std::nullopt);

class HoverCardModifier : public QWidget {
    Q_OBJECT
public:
    explicit HoverCardModifier(double radius, std::optional<QColor> tint = std::nullopt,
                               QWidget* parent = nullptr);

    void setHovering(bool hovering);
    bool hovering() const { return hovering_; }
    void setTint(std::optional<QColor> tint);
    // The hover progress drawn right now.
    double hoverProgress() const { return progress_; }

    static constexpr int durationMs = 150;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    double radius_;
    std::optional<QColor> tint_;
    bool hovering_ = false;
    double progress_ = 0;
    QVariantAnimation* animation_;
};

} // namespace vellicor
