/*
 * Draws one button row with a symbol, a title and, when set, an alert dot and a badge. The setters
 * ignore an unchanged value; otherwise they store it, refresh the accessible state and repaint or
 * start an animation. Hover and selection each have a level from 0 to 1, which `animate` moves and
 * `paintEvent` turns into opacities and mixed colours, so a change can turn back halfway without a
 * jump. A changed badge rolls on a time line of its own, whose frames repaint just the badge's
 * area.
 */
#include "ui/pages/RailRow.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/FrameClock.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PressableStyle.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SurfaceEffect.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/TextCache.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

namespace vellicor {

namespace {

constexpr double symbolFrame = 18;
constexpr double gap = 9; // between the symbol, the title, and the dot and the badge

QFont titleFont(bool selected) {
    return kitFont(13, selected ? QFont::DemiBold : QFont::Medium);
}

QFont badgeFont() {
    return kitFont(10.5, QFont::DemiBold, FontDesign::rounded);
}

// Blends each channel, alpha included, in a straight line: 0.2 and 1.0 at t = 0.25 give 0.4. The
// clamp keeps the result between the two colours.
QColor mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

RailRow::RailRow(SidebarItem item, QWidget* parent) : QAbstractButton(parent), item_(item) {
    setAttribute(Qt::WA_Hover);
    // A row starts unselected, so Tab passes it by until `setSelected` makes it a stop.
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::PageTab);
    setAccessibleName(shortTitle(item)); // not the button text: that would make "&" a shortcut
    setAccessibleSelected(this, false);
    setFocusRingRadius(this, radius);
    new PressableStyle(this, 0.97);
}

QSize RailRow::sizeHint() const {
    // Measured in the heavier weight of a selected title, so selecting a row does not change its
    // hint. The dot and the badge are not counted: they take their room from the title, which is
    // then elided.
    return {int(padX * 2 + symbolFrame + gap + textWidth(titleFont(true), shortTitle(item_))),
            height};
}

// Moves `level` to `target` from wherever it stands. The animation is made on first use and its
// handler keeps a reference to the `level` of that first call, so an animation must be passed with
// the same member each time, and that member must live as long as the row.
void RailRow::animate(QVariantAnimation*& animation, double& level, double target, int ms) {
    if (animation) animation->stop();
    // With nobody to see it, or nothing to move, the level jumps to its end. No handler runs then,
    // which is why `setSelected` calls `updateGlow` itself.
    if (!showsOnScreen(this) || level == target) {
        level = target;
        update();
        return;
    }
    if (!animation) {
        animation = new QVariantAnimation(this);
        animation->setEasingCurve(easeOut());
        connect(animation, &QVariantAnimation::valueChanged, this,
                [this, &level](const QVariant& v) {
                    level = v.toDouble();
                    if (&level == &selectLevel_) updateGlow();
                    update();
                });
        // Runs after a hover change too: a row whose effect was still in use when its selection
        // faded out gets another chance to drop it.
        connect(animation, &QVariantAnimation::finished, this, [this] { updateGlow(); });
    }
    animation->setDuration(ms);
    // A pointer that leaves at hover level 0.4 starts the way back at 0.4, not at 1, and takes the
    // full duration for it.
    animation->setStartValue(level);
    animation->setEndValue(target);
    animation->start();
}

void RailRow::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    // Only the selected row is a Tab stop; the others are reached with the arrow keys.
    setFocusPolicy(selected ? Qt::StrongFocus : Qt::ClickFocus);
    setAccessibleSelected(this, selected);
    animate(selectAnimation_, selectLevel_, selected ? 1.0 : 0.0, selectMs);
    updateGlow();
}

void RailRow::updateGlow() {
    // The shadow's strength follows the level: 0.35 at full selection, 0.175 halfway. While a
    // deselected row fades, the level is still above 0 and the effect stays.
    if (selectLevel_ > 0) {
        SurfaceEffect::of(this)->setShadow(withOpacity(Palette::mint(), 0.35 * selectLevel_), 6,
                                           QPointF(0, 2));
        return;
    }
    // A plain row draws straight to the window: its effect goes once it is at rest.
    auto* effect = qobject_cast<SurfaceEffect*>(graphicsEffect());
    if (effect && effect->scale() == 1 && !isDown()) setGraphicsEffect(nullptr);
}

void RailRow::setBadge(std::optional<QString> badge) {
    if (badge_ == badge) return;
    // A missing badge and an empty one both give an empty string here, so neither counts as a
    // figure to roll from.
    const QString before = badge_.value_or(QString());
    badge_ = std::move(badge);
    updateAccessibleTexts();
    // Only a figure that changes rolls; a badge that appears or goes does not.
    if (!before.isEmpty() && badge_ && showsOnScreen(this)) {
        // A change during a roll starts afresh from the badge that was coming in; the one that was
        // leaving is dropped.
        previousBadge_ = before;
        if (!rollTimeLine_) {
            // A figure changes with nearly every sample: the roll takes few frames and
            // repaints only the badge, so a window left open costs little.
            rollTimeLine_ = new FrameAnimation(rollMs, this);
            connect(rollTimeLine_, &FrameAnimation::valueChanged, this, [this](qreal value) {
                roll_ = value;
                update(rollArea());
            });
            connect(rollTimeLine_, &FrameAnimation::finished, this, [this] {
                roll_ = 1;
                update(rollArea());
            });
        }
        rollTimeLine_->stop();
        roll_ = 0;
        // A frame for every few points of the rise at most.
        rollTimeLine_->setLeastStep(FrameAnimation::leastMove / (lineHeight(badgeFont()) * 0.6));
        rollTimeLine_->start();
        // The roll's first frame draws the old badge where it stands: only a badge of another
        // width, which moves the title's end and the dot, repaints the row now.
        if (badgeWidth(before) != badgeWidth(*badge_)) update();
    } else {
        // A roll of 1 makes `paintEvent` draw the badge as plain text and ignore the previous one.
        if (rollTimeLine_) rollTimeLine_->stop();
        roll_ = 1;
        update();
    }
}

// Wide enough for the old and the new badge, or a shrinking figure would leave its first
// characters on screen. One point is added on either side for smoothed edges, and the result is
// rounded outwards to whole points.
QRect RailRow::rollArea() const {
    const double w = std::max(badgeWidth(badge_.value_or(QString())), badgeWidth(previousBadge_));
    return QRectF(width() - padX - w - 1, 0, w + 2, height).toAlignedRect();
}

void RailRow::setAlert(bool alert) {
    if (alert_ == alert) return;
    alert_ = alert;
    updateAccessibleTexts();
    update();
}

void RailRow::updateAccessibleTexts() {
    QStringList parts;
    // A badge of 12 with an alert gives "12, alert"; with neither, the text is empty.
    if (badge_) parts << *badge_;
    if (alert_) parts << QStringLiteral("alert");
    setAccessibleTexts(this, shortTitle(item_), parts.join(QStringLiteral(", ")));
}

void RailRow::keyPressEvent(QKeyEvent* event) {
    // Arrow keys on the keypad carry a modifier of their own, so it counts as none. Returning
    // early keeps QAbstractButton from moving the focus by its own arrow key rules.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Up:
            emit stepRequested(-1);
            return;
        case Qt::Key_Down:
            emit stepRequested(1);
            return;
        case Qt::Key_Home:
            emit stepRequested(-2);
            return;
        case Qt::Key_End:
            emit stepRequested(2);
            return;
        default:
            break;
        }
    }
    QAbstractButton::keyPressEvent(event);
}

bool RailRow::animating() const {
    for (const QVariantAnimation* a : {selectAnimation_, hoverAnimation_})
        if (a && a->state() == QAbstractAnimation::Running) return true;
    return rollTimeLine_ && rollTimeLine_->running();
}

void RailRow::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    animate(hoverAnimation_, hoverLevel_, 1.0, hoverMs);
    QAbstractButton::enterEvent(event);
}

void RailRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    animate(hoverAnimation_, hoverLevel_, 0.0, hoverMs);
    QAbstractButton::leaveEvent(event);
}

double RailRow::badgeWidth(const QString& text) const {
    return TextCache::width(badgeFont(), text);
}

QRectF RailRow::symbolRect() const {
    return {double(padX), 0, symbolFrame, double(height)};
}

QRectF RailRow::badgeRect() const {
    if (!badge_) return {};
    const double w = badgeWidth(*badge_);
    return {width() - padX - w, 0, w, double(height)};
}

QRectF RailRow::alertDotRect() const {
    if (!alert_) return {};
    // The dot ends a gap before the badge, or at the padding without one: a badge starting at 150
    // puts the dot's right edge at 141.
    const double right = badge_ ? badgeRect().left() - gap : width() - padX;
    return {right - dotSide, (height - dotSide) / 2, dotSide, dotSide};
}

void RailRow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor white(Qt::white);
    const double sel = selectLevel_;
    const QRectF box = rect();
    const QPainterPath shape = continuousRoundedRect(box, radius);

    // The hover tint gives way as the selection fills in: fully hovered and half selected, it is
    // 0.03 instead of 0.06.
    if (hoverLevel_ > 0 && sel < 1)
        painter.fillPath(shape, withOpacity(primaryColor(pal), 0.06 * hoverLevel_ * (1 - sel)));
    if (sel > 0) {
        painter.setOpacity(sel);
        painter.fillPath(shape, Palette::brandGradient().in(box));
        painter.setOpacity(1);
    }

    // A rolling badge repaints only its own corner: the symbol and the title stay as they are.
    const QRectF dirty = event->rect();
    if (dirty.intersects(symbolRect()))
        paintSymbol(painter, symbol(item_), symbolRect(), symbolSide(13),
                    mix(tint(item_), white, sel));

    const double titleX = padX + symbolFrame + gap;
    double trailing = width() - padX; // where the dot and badge begin
    if (badge_) trailing = badgeRect().left() - gap;
    if (alert_) trailing = alertDotRect().left() - 4;
    // The dot is the leftmost of the trailing items, so it overrides the badge's limit. In a row
    // too narrow for a title the width stops at 0 instead of going negative.
    const QRectF titleBox(titleX, 0, std::max(0.0, trailing - titleX), height);
    if (dirty.intersects(titleBox)) {
        // The weight switches at once with the selection, while the colour below follows the
        // animated level.
        painter.setFont(titleFont(selected_));
        painter.setPen(mix(primaryColor(pal), white, sel));
        painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(shortTitle(item_), Qt::ElideRight,
                                                          int(titleBox.width())));
    }

    if (alert_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(mix(systemColor(SystemColor::red, appearanceOf(pal)), white, sel));
        painter.drawEllipse(alertDotRect());
    }

    if (badge_) {
        const QFont font = badgeFont();
        painter.setFont(font);
        const QColor colour = mix(secondaryColor(pal), withOpacity(white, 0.85), sel);
        const QRectF badgeBox = badgeRect();
        if (roll_ >= 1) {
            painter.setPen(colour);
            painter.drawText(badgeBox, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                             *badge_);
        } else {
            // Character by character from the trailing end: one that stays is drawn once; one
            // that changes leaves upwards and fades while its successor rises from below.
            const QString& now = *badge_;
            const QString& before = previousBadge_;
            // Must stay the same distance as in `setBadge`, which derives the roll's least step
            // from it.
            const double rise = lineHeight(font) * 0.6;
            const double right = width() - padX;
            const QFontMetricsF m(font);
            const double top = (height - m.height()) / 2;
            painter.save();
            painter.setClipRect(QRectF(0, 0, width(), height));
            // Each character and each tail is measured and laid out once, not in every frame.
            auto drawChar = [&](const QString& text, qsizetype index, double dy, double opacity) {
                // Placed by the width of the text from this character to the end, so both badges
                // line up at the trailing edge whatever their lengths.
                const double x = right - badgeWidth(text.mid(index));
                painter.setOpacity(opacity);
                painter.setPen(colour);
                painter.drawStaticText(QPointF(x, top + dy),
                                       TextCache::staticText(font, text.mid(index, 1)));
            };
            const qsizetype n = std::max(now.size(), before.size());
            for (qsizetype k = 1; k <= n; ++k) {
                // Position k counts from the end, and an index below 0 means that badge has no
                // character there. From "98" to "104", the 8 gives way to 4 and the 9 to 0, while
                // the 1 rises with nothing leaving.
                const qsizetype i = now.size() - k, j = before.size() - k;
                const bool same = i >= 0 && j >= 0 && now[i] == before[j];
                if (same) {
                    drawChar(now, i, 0, 1);
                    continue;
                }
                // At a roll of 0.25 the old character is a quarter of the rise up at opacity 0.75,
                // and the new one three quarters below its place at 0.25.
                if (j >= 0) drawChar(before, j, -rise * roll_, 1 - roll_);
                if (i >= 0) drawChar(now, i, rise * (1 - roll_), roll_);
            }
            // Drops the clip and the last character's opacity together.
            painter.restore();
        }
    }
}

} // namespace vellicor
