#include "ui/kit/BigStat.h"

#include "ui/kit/CapsLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/ThemeSource.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimeLine>
#include <QVBoxLayout>
#include <cmath>

namespace vellicor {

RollingFigure::RollingFigure(QWidget* parent)
    : QWidget(parent), roll_(new QTimeLine(rollMs, this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::StaticText);
    // A figure rolls after every sample: a few frames are enough for the eye, and each one is
    // a repaint the monitor would otherwise pay for at the display's full rate.
    roll_->setUpdateInterval(frameMs);
    roll_->setEasingCurve(easeOut());
    connect(roll_, &QTimeLine::valueChanged, this, [this](qreal value) {
        progress_ = value;
        update();
    });
    connect(roll_, &QTimeLine::finished, this, [this] {
        progress_ = 1;
        update();
    });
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
    if (previous_.isEmpty() || !isVisible()) {
        progress_ = 1;
        update();
        return;
    }
    roll_->stop();
    progress_ = 0;
    roll_->start();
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
    const double natural = textWidth(font_, text_);
    if (natural <= width() || natural <= 0) return font_;
    QFont font = font_;
    font.setPointSizeF(font_.pointSizeF() * std::max(minimumScale, width() / natural));
    return font;
}

double RollingFigure::fittedPointSize() const {
    return fitted().pointSizeF();
}

QSize RollingFigure::sizeHint() const {
    return {int(std::ceil(textWidth(font_, text_))), int(lineHeight(font_))};
}

QSize RollingFigure::minimumSizeHint() const {
    return {0, int(lineHeight(font_))};
}

const RollingFigure::Fit& RollingFigure::fit() {
    if (!fit_) {
        const QFont font = fitted();
        const QFontMetricsF m(font);
        // Cut with "…" once the figure has shrunk as far as it may.
        fit_ = Fit{font, m.elidedText(text_, Qt::ElideRight, width()), m.ascent(),
                   m.ascent() + m.descent()};
    }
    return *fit_;
}

void RollingFigure::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(rect());
    const Fit& f = fit();
    QFontMetricsF m(f.font);
    painter.setFont(f.font);
    const double lineH = f.lineHeight;
    const double baseline = (height() - lineH) / 2 + f.ascent;
    const QString& shown = f.shown;
    if (progress_ >= 1 || shown != text_) {
        painter.setPen(color_);
        painter.drawText(QPointF(0, baseline), shown);
        return;
    }
    // Rolling: characters that stay where they were stand still; the others roll up, the old
    // one leaving at the top while the new one comes in from below.
    const QString& old = previous_;
    const int count = int(std::max(old.size(), text_.size()));
    double oldX = 0, newX = 0;
    const double travel = lineH * 0.8;
    for (int i = 0; i < count; ++i) {
        const QChar o = i < old.size() ? old[i] : QChar();
        const QChar n = i < text_.size() ? text_[i] : QChar();
        if (!o.isNull() && o == n && std::abs(oldX - newX) < 0.01) {
            painter.setPen(color_);
            painter.drawText(QPointF(newX, baseline), QString(n));
        } else {
            if (!o.isNull()) {
                painter.setPen(withOpacity(color_, 1 - progress_));
                painter.drawText(QPointF(oldX, baseline - travel * progress_), QString(o));
            }
            if (!n.isNull()) {
                painter.setPen(withOpacity(color_, progress_));
                painter.drawText(QPointF(newX, baseline + travel * (1 - progress_)), QString(n));
            }
        }
        if (!o.isNull()) oldX += m.horizontalAdvance(o);
        if (!n.isNull()) newX += m.horizontalAdvance(n);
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
