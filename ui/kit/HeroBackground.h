#pragma once

// The dark backdrop of the overview's hero card: a deep blue-grey gradient with three large,
// heavily blurred glows (the largest in the caller's tint) and a faint white hairline. It
// fills whatever it is given and keeps its glows inside that rectangle; the caller rounds
// the card.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace vellicor {

struct HeroGlow {
    QColor color; // opacity included
    QPointF centre;
    double diameter; // the smaller of the glow's width and the height offered
    double blur;
};

// The three glows of a backdrop of `size`, back to front.
std::vector<HeroGlow> heroGlows(QSizeF size, const QColor& tint);

// The backdrop of `size` at device pixel ratio `dpr`.
QImage heroBackgroundImage(QSizeF size, double dpr, const QColor& tint);

class HeroBackground : public QWidget {
    Q_OBJECT
public:
    explicit HeroBackground(const QColor& tint, QWidget* parent = nullptr);

    void setTint(const QColor& tint);
    QSize sizeHint() const override { return {600, 168}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
    QImage cache_;
    QColor cachedTint_;
};

} // namespace vellicor
