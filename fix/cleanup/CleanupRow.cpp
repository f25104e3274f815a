/*
 * Shows one cleanup item and sends ticks to the scanner. Neither the checkbox nor a click on the
 * row writes item_: both call the scanner's toggle with the item's id, and the new state comes in
 * through setItem, which redraws only on a difference. Filling the widgets ends with the age tag
 * and the reveal button, which depend on item_, the scanner's threshold and the hover flag. Those
 * two are also refreshed on their own when the palette or the hover state changes.
 */
#include "fix/cleanup/CleanupRow.h"

#include "fix/cleanup/CleanupScanner.h"
#include "model/Formatters.h"
#include "platform/FileRevealer.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/MiddleElidedLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Pill.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SystemColors.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vellicor {

// Whole-number division rounds down: 13 gives "13 days", 14 "2 weeks", 59 "8 weeks" and 100 "3
// months". Each unit starts at a count of 2, so no singular form is needed. Anything below 2, also
// a negative count, reads "today".
std::string ageText(int days) {
    if (days < 2) return "today";
    if (days < 14) return std::to_string(days) + " days";
    if (days < 60) return std::to_string(days / 7) + " weeks";
    return std::to_string(days / 30) + " months";
}

// The stale test comes first and includes the threshold itself. With staleDays 30, an age of 45
// gives "untouched 6 weeks", 10 gives "active 10 days ago" and 1 gives "active today".
AgeTag ageTag(int ageDays, int staleDays) {
    if (ageDays >= staleDays) return {"untouched " + ageText(ageDays), true};
    if (ageDays >= 2) return {"active " + ageText(ageDays) + " ago", false};
    return {"active today", false};
}

CleanupRow::CleanupRow(CleanupItem item, CleanupScanner& scanner, FileRevealer* revealer,
                       QWidget* parent)
    : QWidget(parent), item_(std::move(item)), scanner_(scanner), revealer_(revealer) {
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padX, padY, padX, padY);
    row->setSpacing(spacing);

    checkbox_ = new QCheckBox(this);
    // Tab reaches the box, but a mouse click does not move the keyboard focus to it.
    checkbox_->setFocusPolicy(Qt::TabFocus);
    // The scanner flips its own copy; the row is then redrawn from it.
    connect(checkbox_, &QCheckBox::clicked, this, [this] { scanner_.toggle(item_.id); });
    row->addWidget(checkbox_, 0, Qt::AlignVCenter);

    auto* text = new QWidget(this);
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    title_ = new KitLabel(QString(), kitFont(13, QFont::Medium), LabelStyle::primary, text);
    age_ = new Pill(QString(), Palette::cyan(), text);
    command_ = new Pill("runs a command", Qt::gray, text);
    titleLine->addWidget(title_);
    titleLine->addWidget(age_);
    titleLine->addWidget(command_);
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    detail_ = new MiddleElidedLabel(kitFont(11.5), text);
    column->addWidget(detail_);
    row->addWidget(text, 1);

    row->addSpacing(8);
    reveal_ = new SymbolButton("magnifyingglass", 13, this);
    reveal_->setToolTip("Show in Files");
    connect(reveal_, &SymbolButton::clicked, this, [this] {
        // An item may hold several folders; only the first is revealed. The revealer is optional,
        // so it is tested before use.
        if (revealer_ && !item_.kind.folders.empty()) revealer_->reveal(item_.kind.folders.front());
    });
    row->addWidget(reveal_, 0, Qt::AlignVCenter);

    size_ = new KitLabel(QString(), kitFont(13, QFont::DemiBold, FontDesign::rounded),
                         LabelStyle::primary, this);
    size_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The fixed width lines the sizes up as a column from row to row.
    size_->setFixedWidth(sizeWidth);
    row->addWidget(size_, 0, Qt::AlignVCenter);

    // item_ must be set and every child created by now, since show and its helpers use them all.
    show(item_);
}

void CleanupRow::setItem(CleanupItem item) {
    if (item == item_) return;
    item_ = std::move(item);
    show(item_);
}

void CleanupRow::show(const CleanupItem& item) {
    // setChecked does not emit clicked, so taking over the scanner's state here cannot toggle the
    // item again.
    checkbox_->setChecked(item.selected);
    title_->setText(QString::fromStdString(item.title));
    detail_->setText(QString::fromStdString(item.detail));
    command_->setVisible(item.kind.type == CleanupItem::Kind::Type::command);
    // A size of 0 means not measured or nothing to count, so a dash is shown instead of zero
    // bytes.
    size_->setText(item.size > 0 ? QString::fromStdString(formatBytes(double(item.size)))
                                 : QStringLiteral("\u2014"));
    // The box is what a screen reader lands on: it carries the row's title, size and place.
    setAccessibleTexts(checkbox_, title_->text(),
                       size_->text() + QStringLiteral(", ") + detail_->text());
    refreshTag();
    updateReveal();
}

// The pills are handed finished colours, so these must be set again after a palette change. An
// item without an age hides its pill and stops before the age is read.
void CleanupRow::refreshTag() {
    command_->setColor(secondaryColor(palette()));
    age_->setVisible(item_.ageDays.has_value());
    if (!item_.ageDays) return;
    const AgeTag tag = ageTag(*item_.ageDays, scanner_.staleDays());
    age_->setText(QString::fromStdString(tag.text));
    age_->setColor(tag.stale ? Palette::cyan() : secondaryColor(palette()));
}

void CleanupRow::updateReveal() {
    // Only a folder item has something to show, and only under the pointer.
    reveal_->setVisible(hovering_ && item_.kind.type == CleanupItem::Kind::Type::trash &&
                        !item_.kind.folders.empty());
}

void CleanupRow::paintEvent(QPaintEvent*) {
    if (!hovering_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(shape, withOpacity(primaryColor(palette()), 0.05));
}

void CleanupRow::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    updateReveal();
    update();
    QWidget::enterEvent(event);
}

void CleanupRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    updateReveal();
    update();
    QWidget::leaveEvent(event);
}

void CleanupRow::mousePressEvent(QMouseEvent* event) {
    event->accept(); // the release that follows is the row's
}

// After a press on the row the release comes here even if the pointer has left it; the rect test
// then lets the user cancel by dragging away.
void CleanupRow::mouseReleaseEvent(QMouseEvent* event) {
    // Clicks on the checkbox and the button are theirs; anywhere else ticks the row.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        scanner_.toggle(item_.id);
    QWidget::mouseReleaseEvent(event);
}

void CleanupRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) refreshTag();
    QWidget::changeEvent(event);
}

} // namespace vellicor
