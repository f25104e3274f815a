/*
 * Paints a capsule button with a gradient, a title and, before the title, either an icon or a
 * spinner. Being busy swaps the icon for the spinner, disables the button and runs a looping
 * animation whose value turns the spinner and repaints. The width hint and the painting share one
 * measure of the content, so both must treat the busy and icon cases alike.
 */
#include "ui/kit/GradientButton.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/PressableStyle.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SurfaceEffect.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace vellicor {

namespace {

QFont titleFont() {
    return kitFont(13, QFont::DemiBold, FontDesign::rounded);
}
constexpr double iconPoints = 12;

} // namespace

// Draws twelve spokes with the brightest at `phase` of a turn and the others fading behind it.
// Spokes run from 0.45 to 0.9 of the radius, and their round caps add 0.1, which just reaches the
// square's edge.
void paintSpinner(QPainter& painter, const QRectF& square, const QColor& color, double phase) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(square.center());
    const double r = square.width() / 2;
    const int spokes = 12;
    // Phase 0.5 leads with spoke 6; phase 1 wraps to spoke 0, so the loop restarts without a jump.
    const int lead = int(std::floor(phase * spokes)) % spokes;
    for (int i = 0; i < spokes; ++i) {
        // How many spokes behind the lead this one is; adding `spokes` keeps it from going
        // negative: lead 1, spoke 3 gives 10. Opacity falls from 1 at age 0 to 0.25 at age 11.
        const int age = (lead - i + spokes) % spokes;
        QPen pen(withOpacity(color, 1.0 - 0.75 * age / (spokes - 1)), r * 0.2, Qt::SolidLine,
                 Qt::RoundCap);
        painter.setPen(pen);
        // The quarter turn taken off puts spoke 0 at the top, and with y pointing down the spokes
        // follow clockwise.
        const double angle = 2 * M_PI * i / spokes - M_PI / 2;
        const QPointF dir(std::cos(angle), std::sin(angle));
        painter.drawLine(dir * r * 0.45, dir * r * 0.9);
    }
    painter.restore();
}

GradientButton::GradientButton(const QString& title, std::optional<QString> icon,
                               KitGradient gradient, QWidget* parent)
    : QAbstractButton(parent), title_(title), icon_(std::move(icon)),
      gradient_(std::move(gradient)), spinner_(new QVariantAnimation(this)) {
    // The title is already stored, but this call also gives the button its accessible text.
    setTitle(title);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Whatever the gradient, the glow under the button is the brand's mint.
    SurfaceEffect::of(this)->setShadow(withOpacity(Palette::mint(), 0.3), 6, QPointF(0, 2));
    new PressableStyle(this, 0.96);
    spinner_->setStartValue(0.0);
    spinner_->setEndValue(1.0);
    spinner_->setDuration(1000);
    // Loops until stopped, one turn a second.
    spinner_->setLoopCount(-1);
    connect(spinner_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        spin_ = v.toDouble();
        update();
    });
}

void GradientButton::setBusy(bool busy) {
    // Without this return, `setBusy(false)` on an idle button would enable one that a caller had
    // disabled.
    if (busy == busy_) return;
    busy_ = busy;
    // A busy button takes no clicks: its work is already running.
    setEnabled(!busy);
    if (busy)
        spinner_->start();
    else
        spinner_->stop();
    // The spinner and the icon may differ in width, and a button without an icon grows by the
    // spinner and its gap.
    updateGeometry();
    update();
}

double GradientButton::contentWidth() const {
    double w = textWidth(titleFont(), title_);
    if (busy_)
        w += spinnerSide + spacing;
    else if (icon_)
        w += symbolSide(iconPoints) + spacing;
    return w;
}

void GradientButton::setTitle(const QString& title) {
    title_ = title;
    // The title is drawn here; the button's own text serves accessibility, with every "&"
    // doubled so Qt never reads one as a shortcut marker.
    setText(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    updateGeometry();
    update();
}

QSize GradientButton::sizeHint() const {
    return {int(std::ceil(contentWidth() + 2 * padX)), height};
}

void GradientButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    painter.fillPath(capsule(box), gradient_.in(box));

    const QFont font = titleFont();
    QFontMetricsF m(font);
    // Centres spinner or icon and title as one group; `x` then moves right by the same amounts
    // that `contentWidth` added.
    double x = (box.width() - contentWidth()) / 2;
    const double mid = box.height() / 2;
    if (busy_) {
        paintSpinner(painter, QRectF(x, mid - spinnerSide / 2, spinnerSide, spinnerSide), Qt::white,
                     spin_);
        x += spinnerSide + spacing;
    } else if (icon_) {
        const double side = symbolSide(iconPoints);
        paintSymbol(painter, *icon_, QRectF(x, mid - side / 2, side, side), side, Qt::white);
        x += side + spacing;
    }
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(x, mid - (m.ascent() + m.descent()) / 2 + m.ascent()), title_);
}

} // namespace vellicor
