#include "ui/pages/overview/HeroCard.h"

#include "ui/kit/BigStat.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/HeroBackground.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/pages/overview/HeartbeatView.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

QColor white(double opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QFont tracked(QFont font, double tracking) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

KitLabel* whiteLabel(const QFont& font, double opacity, QWidget* parent) {
    auto* label = new KitLabel(QString(), font, LabelStyle::primary, parent);
    label->setColor(white(opacity));
    return label;
}

} // namespace

HeroCard::HeroCard(QWidget* parent) : QWidget(parent) {
    setFixedHeight(cardHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    column_ = new QWidget(this);
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    date_ =
        whiteLabel(tracked(kitFont(10.5, QFont::DemiBold, FontDesign::rounded), 1), 0.55, column_);
    greeting_ = whiteLabel(kitFont(28, QFont::Bold, FontDesign::rounded), 1, column_);
    summary_ = whiteLabel(kitFont(13), 0.72, column_);
    summary_->setMaximumLines(2);
    statsRow_ = new QWidget(column_);
    auto* stats = new QHBoxLayout(statsRow_);
    stats->setContentsMargins(0, 0, 0, 0);
    stats->setSpacing(16);
    stats->addStretch(1);
    column->addWidget(date_);
    column->addWidget(greeting_);
    column->addWidget(summary_);
    column->addSpacing(8);
    column->addWidget(statsRow_);

    heartbeat_ = new HeartbeatView(this);
}

void HeroCard::setDate(const QString& date) {
    date_->setText(date);
}

void HeroCard::setGreeting(const QString& greeting) {
    if (greeting == greeting_->text()) return;
    greeting_->setText(greeting);
    place();
}

void HeroCard::setSummary(const QString& summary) {
    if (summary == summary_->text()) return;
    summary_->setText(summary);
    place();
}

void HeroCard::setStats(const std::vector<HeroStat>& stats) {
    if (stats == stats_) return;
    bool sameLabels = stats.size() == stats_.size();
    for (std::size_t i = 0; sameLabels && i < stats.size(); ++i)
        sameLabels = stats[i].label == stats_[i].label;
    if (!sameLabels) {
        // A figure came or went (a battery, the uptime): the row is laid out again.
        for (auto& [label, value] : statViews_) {
            delete label->parentWidget();
        }
        statViews_.clear();
        auto* row = static_cast<QHBoxLayout*>(statsRow_->layout());
        for (const HeroStat& stat : stats) {
            auto* cell = new QWidget(statsRow_);
            // To a screen reader a figure is its label, with the figure as its value.
            setAccessibleRole(cell, QAccessible::Grouping);
            auto* stack = new QVBoxLayout(cell);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(1);
            KitLabel* label = whiteLabel(
                tracked(kitFont(9.5, QFont::DemiBold, FontDesign::rounded), 0.6), 0.5, cell);
            label->setText(stat.label.toUpper());
            auto* value = new RollingFigure(cell);
            value->setFigureFont(kitFont(15, QFont::Bold, FontDesign::rounded));
            value->setColor(white(1));
            stack->addWidget(label);
            stack->addWidget(value);
            row->insertWidget(row->count() - 1, cell);
            cell->show();
            statViews_.emplace_back(label, value);
        }
        // The card is often not on screen yet, when Qt would pass the news up by itself: the
        // column must measure the new row now.
        statsRow_->updateGeometry();
        column_->layout()->invalidate();
    }
    for (std::size_t i = 0; i < stats.size(); ++i) {
        statViews_[i].second->setText(stats[i].value);
        setAccessibleTexts(statViews_[i].second->parentWidget(), stats[i].label, stats[i].value);
    }
    stats_ = stats;
    place();
}

std::vector<std::pair<QString, QString>> HeroCard::shownStats() const {
    std::vector<std::pair<QString, QString>> shown;
    for (const auto& [label, value] : statViews_)
        shown.emplace_back(label->text(), value->text());
    return shown;
}

void HeroCard::resizeEvent(QResizeEvent* event) {
    place();
    // The line stands inside the card, clear of its rounded corners, so the card's picture
    // is opaque all under it: the line draws it into its own pictures and paints by itself.
    // A new size makes a new picture, and a new one of what lies under the line.
    heartbeat_->setBackdrop([this](double dpr) {
        const QImage& card = backdrop(dpr);
        const QRect line = heartbeat_->geometry();
        QImage under = card.copy(
            QRect((QPointF(line.topLeft()) * dpr).toPoint(), (QSizeF(line.size()) * dpr).toSize()));
        under.setDevicePixelRatio(dpr);
        return under;
    });
    QWidget::resizeEvent(event);
}

void HeroCard::place() {
    // A row of the text column, a flexible gap and the heartbeat, 24 apart: the text keeps its
    // natural width while the line gets at least its share, and the line grows to 360 points
    // when there is room; the gap takes what is left.
    const int innerWidth = std::max(0, width() - 2 * padX);
    const int innerHeight = cardHeight - 2 * padY;
    const int room = std::max(0, innerWidth - 2 * spacing);
    column_->layout()->activate();
    const int natural = column_->sizeHint().width();
    const double floor = std::min(160.0, room * 0.3);
    const int line = int(std::min(maxLineWidth, std::max(double(room - natural), floor)));
    const int text = std::min(natural, room - line);
    const int textHeight = column_->layout()->hasHeightForWidth()
                               ? column_->layout()->totalHeightForWidth(text)
                               : column_->sizeHint().height();
    column_->setGeometry(padX, padY + (innerHeight - textHeight) / 2, text, textHeight);

    const int lineHeight = int(std::min<double>(maxLineHeight, innerHeight));
    const int bleed = int(HeartbeatView::bleed);
    heartbeat_->setGeometry(width() - padX - line - bleed, (cardHeight - lineHeight) / 2 - bleed,
                            line + 2 * bleed, lineHeight + 2 * bleed);
}

const QImage& HeroCard::backdrop(double dpr) {
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // The backdrop is costly to draw: it is made again only for a new size. Its corners are
    // cut through a smooth mask, since a clip path would leave them jagged.
    if (backdrop_.size() != pixels || backdrop_.devicePixelRatio() != dpr) {
        QImage card(pixels, QImage::Format_ARGB32_Premultiplied);
        card.setDevicePixelRatio(dpr);
        card.fill(Qt::transparent);
        QPainter p(&card);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(rect(), radius), Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.drawImage(QPointF(0, 0), heroBackgroundImage(size(), dpr, Palette::mint()));
        p.end();
        backdrop_ = std::move(card);
    }
    return backdrop_;
}

void HeroCard::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    drawImageInRegion(painter, backdrop(pixelScale(painter)), event->region());
}

} // namespace vellicor
