#include "ui/kit/BigStat.h"

#include "ui/kit/CapsLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/FrameClock.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/TextCache.h"
#include "ui/kit/ThemeSource.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace vellicor {

RollingFigure::RollingFigure(QWidget* parent)
    : QWidget(parent), roll_(new FrameAnimation(rollMs, this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::StaticText);
    // A figure rolls after every sample: a few frames are enough for the eye, and each one is
    // a repaint the monitor would otherwise pay for at the display's full rate. The frames come
    // on the clock every other animation of the sample steps on, so one repaint draws them all.
    connect(roll_, &FrameAnimation::valueChanged, this, [this](qreal value) {
        progress_ = value;
        update(rollArea());
    });
    connect(roll_, &FrameAnimation::finished, this, [this] {
        progress_ = 1;
        update(rollArea());
    });
}

QRect RollingFigure::rollArea() {
    return fit().rollArea;
}

void RollingFigure::setText(const QString& text) {
    if (text == text_) return;
    const QSize hint = sizeHint();
    previous_ = text_;
    text_ = text;
    setAccessibleName(text);
    fit_.reset();
    // A figure of the same width (most new samples) leaves the layout as it is.
    if (sizeHint() != hint) updateGeometry();
    // Off screen (a hidden page, a minimised window) the new figure is simply there when the
    // figure is next drawn: no frames are made that nobody sees.
    if (previous_.isEmpty() || !showsOnScreen(this)) {
        roll_->stop();
        progress_ = 1;
        update();
        return;
    }
    roll_->stop();
    progress_ = 0;
    // A frame for every few points of the roll at most: the small figures and the slow end of
    // a roll take fewer.
    roll_->setLeastStep(FrameAnimation::leastMove / std::max(FrameAnimation::leastMove, travel()));
    roll_->start();
}

double RollingFigure::travel() const {
    // As the frames draw it: most of the height of the figure's line (in its full size).
    return lineHeight(font_) * 0.8;
}

void RollingFigure::setFigureFont(const QFont& font) {
    font_ = font;
    fit_.reset();
    updateGeometry();
    update();
}

void RollingFigure::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void RollingFigure::resizeEvent(QResizeEvent* event) {
    fit_.reset();
    QWidget::resizeEvent(event);
}

QFont RollingFigure::fitted() const {
    const double natural = TextCache::width(font_, text_);
    if (natural <= width() || natural <= 0) return font_;
    QFont font = font_;
    font.setPointSizeF(font_.pointSizeF() * std::max(minimumScale, width() / natural));
    return font;
}

double RollingFigure::fittedPointSize() const {
    return fitted().pointSizeF();
}

QSize RollingFigure::sizeHint() const {
    return {int(std::ceil(TextCache::width(font_, text_))), int(lineHeight(font_))};
}

QSize RollingFigure::minimumSizeHint() const {
    return {0, int(lineHeight(font_))};
}

const RollingFigure::Fit& RollingFigure::fit() {
    if (!fit_) {
        const QFont font = fitted();
        const QFontMetricsF m(font);
        // The figure is drawn from the left edge: a frame of the roll repaints the wider of the
        // old and the new text, with a pixel either side for the glyphs' overhang. The rest of
        // the line is clear and stays so.
        const double wide =
            std::max(TextCache::width(font, previous_), TextCache::width(font, text_));
        // Cut with "…" once the figure has shrunk as far as it may. A figure that fits (the
        // width is kept per text) is not shaped again to learn so.
        const bool fits = TextCache::width(font, text_) <= width();
        fit_ = Fit{font, fits ? text_ : m.elidedText(text_, Qt::ElideRight, width()), m.ascent(),
                   m.ascent() + m.descent(),
                   QRectF(-1, 0, wide + 3, height()).toAlignedRect() & rect()};
    }
    return *fit_;
}

void RollingFigure::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(rect());
    const Fit& f = fit();
    painter.setFont(f.font);
    const double lineH = f.lineHeight;
    const double top = (height() - lineH) / 2; // of the line; the baseline lies `ascent` below
    const QString& shown = f.shown;
    if (progress_ >= 1 || shown != text_) {
        painter.setPen(color_);
        painter.drawStaticText(QPointF(0, top), TextCache::staticText(f.font, shown));
        return;
    }
    // Rolling: characters that stay where they were stand still; the others roll up, the old
    // one leaving at the top while the new one comes in from below. Each character is laid out
    // once and kept, so the frames of the roll only place them.
    const QString& old = previous_;
    const int count = int(std::max(old.size(), text_.size()));
    double oldX = 0, newX = 0;
    const double travel = lineH * 0.8;
    for (int i = 0; i < count; ++i) {
        const QString o = i < old.size() ? QString(old[i]) : QString();
        const QString n = i < text_.size() ? QString(text_[i]) : QString();
        if (!o.isEmpty() && o == n && std::abs(oldX - newX) < 0.01) {
            painter.setPen(color_);
            painter.drawStaticText(QPointF(newX, top), TextCache::staticText(f.font, n));
        } else {
            if (!o.isEmpty()) {
                painter.setPen(withOpacity(color_, 1 - progress_));
                painter.drawStaticText(QPointF(oldX, top - travel * progress_),
                                       TextCache::staticText(f.font, o));
            }
            if (!n.isEmpty()) {
                painter.setPen(withOpacity(color_, progress_));
                painter.drawStaticText(QPointF(newX, top + travel * (1 - progress_)),
                                       TextCache::staticText(f.font, n));
            }
        }
        if (!o.isEmpty()) oldX += TextCache::width(f.font, o);
        if (!n.isEmpty()) newX += TextCache::width(f.font, n);
    }
}

BigStat::BigStat(ThemeSource& theme, const QString& label, const QString& value,
                 std::optional<QString> detail, const QColor& color, QWidget* parent)
    : QWidget(parent), theme_(theme), label_(label) {
    // To a screen reader: the caption as the name, the figure and its detail as the value.
    setAccessibleRole(this, QAccessible::Grouping);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    caption_ = new CapsLabel(label, std::nullopt, this);
    figure_ = new RollingFigure(this);
    figure_->setColor(color);
    figure_->setText(value);
    detail_ = new KitLabel(detail.value_or(QString()), kitFont(11.5), LabelStyle::secondary, this);
    detail_->setVisible(detail.has_value());
    updateAccessibleTexts();
    column->addWidget(caption_);
    column->addWidget(figure_);
    column->addWidget(detail_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyTheme();
    connect(&theme_, &ThemeSource::themeChanged, this, &BigStat::applyTheme);
}

void BigStat::setValue(const QString& value) {
    figure_->setText(value);
    updateAccessibleTexts();
}

void BigStat::updateAccessibleTexts() {
    QString value = figure_->text();
    if (detail_->isVisibleTo(this) && !detail_->text().isEmpty())
        value += QStringLiteral(", ") + detail_->text();
    setAccessibleTexts(this, label_, value);
}

void BigStat::setDetail(std::optional<QString> detail) {
    // Without a detail the line is gone altogether, leaving no empty row.
    detail_->setText(detail.value_or(QString()));
    detail_->setVisible(detail.has_value());
    updateAccessibleTexts();
}

void BigStat::applyTheme() {
    const FontDesign design =
        isMonospaced(theme_.theme()) ? FontDesign::monospaced : FontDesign::rounded;
    figure_->setFigureFont(kitFont(24, QFont::Bold, design));
}

} // namespace vellicor
