#pragma once

// The press feedback of clickable tiles, rows and buttons: while the button is held down its
// whole surface is drawn at `scale` about its centre, and at full size otherwise; each change
// eases out over 0.1 s. Nothing else about the button changes.

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QVariantAnimation;

namespace vellicor {

class PressableStyle : public QObject {
    Q_OBJECT
public:
    // Attaches to `button` (and lives as long as it). Callers use 0.96 for gradient buttons,
    // 0.97 for action tiles and rail rows, 0.98 for the larger cards.
    PressableStyle(QAbstractButton* button, double scale);

    double pressedScale() const { return scale_; }
    // The factor the surface is drawn at right now.
    double currentScale() const;

    static constexpr int durationMs = 100;

private:
    void pressChanged(bool pressed);

    QPointer<QAbstractButton> button_;
    double scale_;
    QVariantAnimation* animation_;
};

} // namespace vellicor
