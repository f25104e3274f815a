/*
 * Shows a list of apps in a column of reusable rows. The list adds rows when a sample has more
 * apps than before and hides the surplus when it has fewer, so no row is destroyed between
 * samples. Each row remembers its icon path and whether its figures run high, and touches the icon
 * and the colours only when these change. A palette change recolours a row without waiting for the
 * next sample.
 */
#include "ui/pages/overview/BusiestList.h"

#include "model/Formatters.h"
#include "ui/kit/AppIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Pill.h"
#include "ui/kit/SystemColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vellicor {

namespace {

QFont headerFont() {
    QFont font = kitFont(10, QFont::DemiBold, FontDesign::rounded);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QFont valueFont() {
    return kitFont(12.5, QFont::Normal, FontDesign::rounded);
}

KitLabel* valueLabel(const QString& text, const QFont& font, LabelStyle style, QWidget* parent) {
    auto* label = new KitLabel(text, font, style, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // One fixed width for headings and figures, together with the equal side margins of header and
    // rows, keeps the columns lined up.
    label->setFixedWidth(BusiestList::valueColumn);
    return label;
}

QColor orange(const QWidget* widget) {
    return systemColor(SystemColor::orange, appearanceOf(widget->palette()));
}

} // namespace

BusiestRow::BusiestRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(0);
    auto* cell = new QHBoxLayout;
    cell->setSpacing(9);
    icon_ = new AppIconView(std::nullopt, 22, this);
    name_ = new KitLabel(QString(), kitFont(13, QFont::Medium), LabelStyle::primary, this);
    busy_ = new Pill(QStringLiteral("busy"), orange(this), this);
    busy_->hide();
    cell->addWidget(icon_);
    // The name takes the spare width, including the pill's place while the pill is hidden.
    cell->addWidget(name_, 1);
    cell->addWidget(busy_);
    cell->addSpacing(4);
    row->addLayout(cell, 1);
    cpu_ = valueLabel(QString(), valueFont(), LabelStyle::primary, this);
    memory_ = valueLabel(QString(), valueFont(), LabelStyle::primary, this);
    row->addWidget(cpu_);
    row->addWidget(memory_);
}

void BusiestRow::setApp(const AppUsage& app) {
    std::optional<QString> path;
    if (app.bundlePath) path = QString::fromStdString(*app.bundlePath);
    // Both path_ and the icon start without a path, so a first app that has no bundle rightly
    // skips this.
    if (path != path_) {
        path_ = path;
        icon_->setPath(std::move(path));
    }
    name_->setText(QString::fromStdString(app.name));
    cpu_->setText(QString::fromStdString(formatPercent(app.cpu)));
    memory_->setText(QString::fromStdString(formatBytes(double(app.memory))));
    // Both limits are exclusive: exactly 80 is not busy, 80.1 is.
    const bool hotCPU = app.cpu > BusiestList::busyCPU;
    const bool hotMemory = app.memory > BusiestList::highMemory;
    // isVisibleTo ignores whether the window itself is on screen. isVisible would be false for
    // every pill in a hidden window, and one that should go away would then stay set to show.
    if (hotCPU != busy_->isVisibleTo(this)) busy_->setVisible(hotCPU);
    if (hotCPU != hotCPU_ || hotMemory != hotMemory_) {
        hotCPU_ = hotCPU;
        hotMemory_ = hotMemory;
        applyColors();
    }
}

void BusiestRow::applyColors() {
    // The orange depends on the palette's appearance, so it is looked up afresh on each call
    // instead of being stored.
    const QColor warm = orange(this);
    cpu_->setColor(hotCPU_ ? std::optional(warm) : std::nullopt);
    memory_->setColor(hotMemory_ ? std::optional(warm) : std::nullopt);
    busy_->setColor(warm);
}

void BusiestRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) applyColors();
    QWidget::changeEvent(event);
}

BusiestList::BusiestList(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 4, 8, 4);
    headerRow->setSpacing(0);
    headerRow->addWidget(new KitLabel(QStringLiteral("APP"), headerFont(), LabelStyle::tertiary),
                         1);
    headerRow->addWidget(
        valueLabel(QStringLiteral("CPU"), headerFont(), LabelStyle::tertiary, header));
    headerRow->addWidget(
        valueLabel(QStringLiteral("MEMORY"), headerFont(), LabelStyle::tertiary, header));
    column->addWidget(header);

    emptyBox_ = new QWidget(this);
    auto* inset = new QHBoxLayout(emptyBox_);
    inset->setContentsMargins(8, 8, 8, 8);
    empty_ = new KitLabel(QStringLiteral("Nothing matches."), kitFont(12.5), LabelStyle::secondary,
                          emptyBox_);
    inset->addWidget(empty_);
    column->addWidget(emptyBox_);
}

void BusiestList::setApps(const std::vector<AppUsage>& apps) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    while (rows_.size() < apps.size()) {
        auto* row = new BusiestRow(this);
        // The header is at index 0 and the empty box stays last: with three rows present, the new
        // one goes in at 4, just before the box.
        column->insertWidget(int(rows_.size()) + 1, row);
        rows_.push_back(row);
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (i < apps.size()) rows_[i]->setApp(apps[i]);
        // Set after the figures, so a row that comes back doesn't appear with those of an earlier
        // app. It also shows rows just created, which Qt leaves hidden when their parent is
        // already on screen.
        rows_[i]->setVisible(i < apps.size());
    }
    shown_ = apps.size();
    emptyBox_->setVisible(apps.empty());
}

std::vector<BusiestRow*> BusiestList::rows() const {
    // rows_ also holds the hidden surplus at its end. It never shrinks, so shown_ stays within its
    // size.
    return {rows_.begin(), rows_.begin() + std::ptrdiff_t(shown_)};
}

} // namespace vellicor
