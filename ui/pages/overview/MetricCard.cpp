/*
 * Builds a card's child widgets once from its first data, then passes later samples to those same
 * widgets through setData, which compares them with data_ before replacing it. Pointer enter and
 * leave go to setHovering, which animates progress_ between 0 and 1. Each step calls applyHover,
 * which hands shadow and lift to the surface effect and asks for a repaint, and paintEvent then
 * draws the fill from the same progress_. The chevron follows hovering_ alone, so it appears and
 * goes at once while the rest of the look fades.
 */
#include "ui/pages/overview/MetricCard.h"

#include "app/MenuMetricTint.h"
#include "app/tray/MetricPopover.h"
#include "app/tray/StatusImage.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/HoverCardModifier.h"
#include "ui/kit/IconBadge.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Pill.h"
#include "ui/kit/PressableStyle.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Sparkline.h"
#include "ui/kit/SurfaceEffect.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vellicor {

namespace {

// Used both for the room kept at the end of the header and for the chevron's box, so the two stay
// the same size.
constexpr double chevronPoints = 9;

// Resolved against the widget's palette at the time of the call, so the colour has to be fetched
// again when the palette changes.
QColor orange(const QWidget* widget) {
    return systemColor(SystemColor::orange, appearanceOf(widget->palette()));
}

} // namespace

MetricCard::MetricCard(const MetricCardData& data, QWidget* parent)
    : QAbstractButton(parent), data_(data), animation_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setFocusRingRadius(this, radius);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button's own text serves accessibility; "&" doubled so Qt reads no shortcut in it.
    setText(popoverTitle(data.metric).replace(QLatin1Char('&'), QStringLiteral("&&")));
    new PressableStyle(this, 0.98);
    animation_->setDuration(HoverCardModifier::durationMs);
    animation_->setEasingCurve(easeOut());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        applyHover();
    });

    // Badge and chart take this colour once. That is enough because setData keeps the card's
    // metric.
    const QColor tinted = tint(data.metric);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* badge = new IconBadge(metricSymbol(data.metric), tinted, badgeSide, header_);
    title_ = new KitLabel(popoverTitle(data.metric), kitFont(11.5), LabelStyle::secondary, header_);
    pill_ = new Pill(QStringLiteral("high"), orange(this), header_);
    // The pill is made even when there is no warning, so setData only has to show or hide it; the
    // row's layout gives a hidden pill no room.
    pill_->setVisible(data.warn);
    row->addWidget(badge);
    row->addWidget(title_);
    row->addWidget(pill_);
    row->addStretch(1);
    // Room for the chevron, which the card draws while the pointer is over it.
    row->addSpacing(int(std::ceil(symbolSide(chevronPoints))));
    column->addWidget(header_);

    value_ = new RollingFigure(this);
    value_->setFigureFont(kitFont(22, QFont::Bold, FontDesign::rounded));
    value_->setText(data.value);
    column->addWidget(value_);

    detail_ = new KitLabel(data.detail, kitFont(11), LabelStyle::secondary, this);
    column->addWidget(detail_);

    chart_ = new Sparkline(data.values, tinted, data.maxY, this);
    chart_->setFixedHeight(chartHeight);
    column->addWidget(chart_);

    // Clicks anywhere on the card, its figures included, belong to the card.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    value_->setColor(primaryColor(palette()));
    updateAccessibleTexts();
}

// Reads data_, so setData calls it only after storing the new figures.
void MetricCard::updateAccessibleTexts() {
    // The figure, its detail and the warning, read after the card's title.
    QStringList parts = {data_.value, data_.detail};
    if (data_.warn) parts << QStringLiteral("high");
    // Drops empty parts, so a card without a detail reads "5%, high" and not "5%, , high".
    parts.removeAll(QString());
    setAccessibleDescription(parts.join(QStringLiteral(", ")));
    chart_->setAccessibleName(popoverTitle(data_.metric));
    chart_->setAccessibleDescription(data_.value);
}

// Each comparison needs the old data_, so the assignment comes after them. The metric is put back
// afterwards because the title, badge and tint were built for it.
void MetricCard::setData(const MetricCardData& data) {
    if (data == data_) return;
    value_->setText(data.value);
    detail_->setText(data.detail);
    if (data.warn != data_.warn) pill_->setVisible(data.warn);
    if (data.values != data_.values) chart_->setValues(data.values);
    if (data.maxY != data_.maxY) chart_->setMaxY(data.maxY);
    const MenuMetric metric = data_.metric;
    data_ = data;
    data_.metric = metric;
    updateAccessibleTexts();
}

void MetricCard::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void MetricCard::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

// These two colours were handed to child widgets and must be handed over again. The card's fill
// and chevron read the palette each time they are painted.
void MetricCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        pill_->setColor(orange(this));
        value_->setColor(primaryColor(palette()));
    }
    QAbstractButton::changeEvent(event);
}

void MetricCard::setHovering(bool hovering) {
    if (hovering == hovering_) return;
    hovering_ = hovering;
    update(chevronRect().toAlignedRect());
    // start() does nothing on a running animation, so the old run is stopped first. The new one
    // begins at the current progress_: a pointer that leaves at 0.6 fades from 0.6 to 0 without a
    // jump.
    animation_->stop();
    animation_->setStartValue(progress_);
    animation_->setEndValue(hovering ? 1.0 : 0.0);
    animation_->start();
}

void MetricCard::applyHover() {
    const HoverCardLook look = hoverCardLook(progress_, std::nullopt, palette());
    SurfaceEffect* effect = SurfaceEffect::of(this);
    effect->setShadow(look.shadow, look.shadowRadius, look.shadowOffset);
    effect->setLift(look.lift);
    update();
}

// QRect::right() is the last pixel inside, so 1 is added to reach the edge: a header at 12 and 176
// wide has right() 187 and its edge at 188. The half added to center() moves from the top of the
// middle pixel row to its middle.
QRectF MetricCard::chevronRect() const {
    const double side = symbolSide(chevronPoints);
    const QRect row = header_->geometry();
    return {row.right() + 1 - side, row.center().y() + 0.5 - side / 2, side, side};
}

// QAbstractButton paints nothing of its own, so the text set for accessibility does not show up on
// the card.
void MetricCard::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A figure rolling on the card repaints only the card's fill under it.
    paintHoverCard(painter, rect(), radius, hoverCardLook(progress_, std::nullopt, palette()),
                   event->region());
    if (hovering_) {
        const QRectF box = chevronRect();
        paintSymbol(painter, QStringLiteral("chevron.right"), box, box.width(),
                    tertiaryColor(palette()));
    }
}

} // namespace vellicor
