/*
 * Draws a button by hand as a rounded tile: an icon disc on the left, a title over a subtitle, and
 * an optional shortcut hint at the right end. Pointer enter and leave events reach setHovering,
 * which runs one animation; its value lands in progress_ and asks for a repaint, and paintEvent
 * derives the hover look from that number. The size hints, the partial repaint in setSubtitle and
 * the painting share the same spacings and fonts, so a layout change has to reach all of them.
 */
#include "ui/kit/ActionTile.h"

#include "ui/kit/Blur.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PressableStyle.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace vellicor {

namespace {

constexpr double padX = 12, padY = 11, spacing = 11, textSpacing = 2, minGap = 4;

// The row's spacing lies on both sides of the spacer between the text and the shortcut hint:
// the text ends at least 11 + 4 + 11 before the hint, or 11 + 4 before the padding when
// there is no hint.
double trailingWidth(const std::optional<QString>& shortcut, const QFont& font) {
    double w = spacing + minGap;
    if (shortcut) w += spacing + textWidth(font, *shortcut);
    return w;
}

QFont titleFont() {
    return kitFont(13.5, QFont::DemiBold, FontDesign::rounded);
}
QFont subtitleFont() {
    return kitFont(11.5);
}
QFont shortcutFont() {
    return kitFont(10.5, QFont::Medium, FontDesign::rounded);
}

// Alpha is blended along with the colour channels, so two translucent fills cross over smoothly; t
// = 0 gives a and t = 1 gives b.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

ActionTile::ActionTile(const QString& title, const QString& subtitle, const QString& icon,
                       const QColor& color, std::optional<QString> shortcut, bool live,
                       QWidget* parent)
    : QAbstractButton(parent), title_(title), subtitle_(subtitle), icon_(icon), color_(color),
      shortcut_(std::move(shortcut)), live_(live), animation_(new QVariantAnimation(this)) {
    // The title is drawn here; the button's own text serves accessibility, with every "&"
    // doubled so Qt never reads one as a shortcut marker.
    setText(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    new PressableStyle(this, 0.97);
    setFocusRingRadius(this, radius);
    animation_->setDuration(durationMs);
    animation_->setEasingCurve(easeOut());
    // The animation is a child of the tile and the tile is the connection's context, so no value
    // arrives after the tile is gone.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        update();
    });
}

void ActionTile::setSubtitle(const QString& subtitle) {
    if (subtitle == subtitle_) return;
    subtitle_ = subtitle;
    // Only the subtitle's line is drawn again: a subtitle that follows the samples would
    // otherwise repaint the whole tile each time.
    const double blockH = lineHeight(titleFont()) + textSpacing + lineHeight(subtitleFont());
    // This repeats the text layout of paintEvent and must stay in step with it, or stale pixels
    // remain. With a height of 56 and line heights of 17 and 14, the block is 33 high and the
    // subtitle starts at 28 - 16.5 + 17 + 2 = 30.5.
    const double top = height() / 2.0 - blockH / 2 + lineHeight(titleFont()) + textSpacing;
    update(
        QRectF(0, top, width(), lineHeight(subtitleFont())).toAlignedRect().adjusted(0, -1, 0, 1));
}

void ActionTile::setLive(bool live) {
    live_ = live;
    update();
}

double ActionTile::contentHeight() const {
    return std::max(iconSide, lineHeight(titleFont()) + textSpacing + lineHeight(subtitleFont()));
}

QSize ActionTile::sizeHint() const {
    // Rounding up keeps a fraction of a pixel from eliding text that should just fit.
    const double w =
        padX + iconSide + spacing +
        std::max(textWidth(titleFont(), title_), textWidth(subtitleFont(), subtitle_)) +
        trailingWidth(shortcut_, shortcutFont()) + padX;
    return {int(std::ceil(w)), int(std::ceil(contentHeight() + 2 * padY))};
}

QSize ActionTile::minimumSizeHint() const {
    // The text column is left out because title and subtitle can elide down to nothing, while the
    // disc and the hint keep their full width. The height cannot shrink.
    const double w = padX + iconSide + spacing + trailingWidth(shortcut_, shortcutFont()) + padX;
    return {int(std::ceil(w)), sizeHint().height()};
}

void ActionTile::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void ActionTile::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

// A repeated state returns early, so it cannot restart a running animation. A reversal starts from
// the current progress: a pointer that leaves at 0.6 fades from 0.6 to 0 without a jump.
void ActionTile::setHovering(bool hovering) {
    if (hovering == hovering_) return;
    hovering_ = hovering;
    animation_->stop();
    animation_->setStartValue(progress_);
    animation_->setEndValue(hovering ? 1.0 : 0.0);
    animation_->start();
}

void ActionTile::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor primary = primaryColor(pal);
    const double p = progress_;
    const QRectF box = rect();

    // Surface: a live tile keeps its tint; otherwise the fill brightens under the pointer.
    const QColor fill = live_ ? withOpacity(color_, 0.12)
                              : mix(Palette::cardFill(pal), withOpacity(primary, 0.07), p);
    // When the tile is not live and progress is 0, the border is fully transparent and its stroke
    // is skipped.
    const QColor border = live_ ? withOpacity(color_, 0.5) : withOpacity(primary, 0.1 * p);
    fillRoundedRect(painter, box, radius, fill, event->region());
    // Insetting by half the pen's width keeps the whole stroke inside the widget; the radius
    // shrinks by the same half so the corners stay parallel to the fill's.
    if (border.alpha() > 0)
        painter.strokePath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5),
                           QPen(border, 1));

    // Icon: a gradient disc that grows a little and casts a deeper shadow under the pointer.
    const double mid = box.height() / 2;
    const QRectF disc(padX, mid - iconSide / 2, iconSide, iconSide);
    {
        painter.save();
        const double scale = 1 + 0.06 * p;
        // Moving the centre to the origin before scaling makes the disc grow in place. Scaling by
        // 1.06 alone would also shift its left edge from 12 to 12.72.
        painter.translate(disc.center());
        painter.scale(scale, scale);
        painter.translate(-disc.center());
        QPainterPath circle;
        circle.addEllipse(disc);
        const QColor shade = withOpacity(color_, 0.25 + 0.25 * p);
        // The key holds what the shadow image is built from. At rest it stays equal, so a subtitle
        // repaint reuses the image; during a hover fade the shade and the radius, which goes from
        // 4 to 8, change with progress and the image is rebuilt.
        const ShadowKey key{shade.rgba64(), 4 + 4 * p, pixelScale(painter), disc};
        if (shade.alpha() > 0) {
            if (!shadow_ || shadow_->first != key)
                shadow_.emplace(key, shadowOf(circle, shade, key.radius, key.scale));
            painter.drawImage(shadow_->second.origin + QPointF(0, 2), shadow_->second.image);
        }
        painter.fillPath(circle, standardGradient(color_, disc));
        paintSymbol(painter, icon_, disc, symbolSide(15), Qt::white);
        painter.restore();
    }

    // Text column, then the shortcut hint at the right end.
    const double right = box.width() - padX;
    if (shortcut_) {
        const QFont font = shortcutFont();
        QFontMetricsF m(font);
        const double w = m.horizontalAdvance(*shortcut_);
        painter.setFont(font);
        painter.setPen(tertiaryColor(pal));
        // drawText takes the baseline, not the top. With ascent 10, descent 3 and mid 28 the
        // baseline is 31.5, so the line spans 21.5 to 34.5, centred on 28.
        painter.drawText(QPointF(right - w, mid - (m.ascent() + m.descent()) / 2 + m.ascent()),
                         *shortcut_);
    }
    const double textLeft = disc.right() + spacing;
    // A tile narrower than its minimum would give a negative width here, hence the clamp to zero.
    // The text gives way first; the hint is never elided.
    const double room = std::max(0.0, right - trailingWidth(shortcut_, shortcutFont()) - textLeft);
    const QFont tf = titleFont(), sf = subtitleFont();
    QFontMetricsF tm(tf), sm(sf);
    const double blockH = lineHeight(tf) + textSpacing + lineHeight(sf);
    const double top = mid - blockH / 2;
    painter.setFont(tf);
    painter.setPen(primary);
    painter.drawText(QPointF(textLeft, top + tm.ascent()),
                     tm.elidedText(title_, Qt::ElideRight, room));
    painter.setFont(sf);
    painter.setPen(live_ ? color_ : secondaryColor(pal));
    painter.drawText(QPointF(textLeft, top + lineHeight(tf) + textSpacing + sm.ascent()),
                     sm.elidedText(subtitle_, Qt::ElideRight, room));
}

} // namespace vellicor
