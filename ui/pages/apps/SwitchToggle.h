#pragma once

// An on/off switch with its label before it, in the small control size: a capsule track,
// filled with the accent colour while on, and a round knob at the end that is on.

#include <QAbstractButton>

namespace vellicor {

class SwitchToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchToggle(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the track is drawn.
    QRectF trackRect() const;

    static constexpr double trackWidth = 30, trackHeight = 17;
    static constexpr int labelGap = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& point) const override;
};

} // namespace vellicor
