/*
 * Provides the building blocks of the settings tabs: a scrolling form, its sections and its
 * toggles. SettingsForm stacks sections in a column, and each FormSection wraps the widgets it is
 * given in padded rows on a FormCard. The card paints its background and the hairlines from the
 * current geometry and visibility of those rows, so hiding a row needs no bookkeeping elsewhere.
 * Rows take ownership of their widgets through Qt's parent chain.
 */
#include "app/settings/SettingsForm.h"

#include "app/MenuCommands.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace vellicor {

namespace {

// The card behind a section's rows, with a hairline between two visible rows.
class FormCard : public QWidget {
public:
    explicit FormCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(rect(), FormSection::radius),
                         Palette::cardFill(palette()));
        const QWidget* previous = nullptr;
        // The children come in the order they were created, which is the order on screen because
        // addRow() only appends. The card's layout is also a child, and the cast drops it. Hidden
        // rows are skipped before previous is set, so the rows on either side of one share a
        // single line.
        for (const QObject* child : children()) {
            const auto* row = qobject_cast<const QWidget*>(child);
            if (!row || row->isHidden()) continue;
            if (previous) {
                // QRect::bottom() is the last pixel inside the row, hence the 1 added to reach its
                // edge. A row 30 high at 0 has bottom 29 and edge 30; with the next row at 31, y
                // is 30.5.
                const double y = (previous->geometry().bottom() + 1 + row->geometry().top()) / 2.0;
                painter.fillRect(QRectF(FormSection::rowPadX, y, width() - FormSection::rowPadX, 1),
                                 Palette::gridLine(palette()));
            }
            previous = row;
        }
    }
};

} // namespace

KitLabel* formCaption(const QString& text, QWidget* parent) {
    auto* label = new KitLabel(text, kitFont(11), LabelStyle::secondary, parent);
    label->setMaximumLines(4);
    return label;
}

// A missing header or footer adds no label at all, so the column leaves no gap for it.
FormSection::FormSection(std::optional<QString> header, std::optional<QString> footer,
                         QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    if (header) {
        auto* title =
            new KitLabel(*header, kitFont(12, QFont::DemiBold), LabelStyle::secondary, this);
        title->setContentsMargins(rowPadX, 0, 0, 0);
        column->addWidget(title);
    }
    card_ = new FormCard(this);
    rows_ = new QVBoxLayout(card_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(1); // room for the hairline
    column->addWidget(card_);
    if (footer) {
        auto* note = formCaption(*footer, this);
        note->setContentsMargins(rowPadX, 0, rowPadX, 0);
        column->addWidget(note);
    }
}

// The widget may come with another parent or none; the row becomes its parent and deletes it with
// itself.
void FormSection::addRow(QWidget* widget, Qt::Alignment alignment) {
    auto* row = new QWidget(card_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(rowPadX, rowPadY, rowPadX, rowPadY);
    widget->setParent(row);
    layout->addWidget(widget, 0, alignment);
    rows_->addWidget(row);
}

QWidget* FormSection::addRow(const QString& label, QWidget* control) {
    auto* row = new QWidget(card_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(rowPadX, rowPadY, rowPadX, rowPadY);
    layout->setSpacing(12);
    auto* name = new KitLabel(label, kitFont(13), LabelStyle::primary, row);
    name->setAccessibleName(label);
    // The label takes all the stretch and the control none, which pushes the control to the
    // trailing edge.
    layout->addWidget(name, 1);
    control->setParent(row);
    // The visible label is a separate widget, so the control has to be given its name for
    // assistive tools.
    setAccessibleLabel(control, label);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    rows_->addWidget(row);
    return row;
}

SettingsForm::SettingsForm(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    // The layout is set before setWidget(), as QScrollArea requires for the content to be sized by
    // it.
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(20, 16, 20, 16);
    column_->setSpacing(18);
    // The stretch takes up spare height, so short forms keep their sections at the top. It must
    // stay the last item, since addSection() counts on it.
    column_->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}

FormSection* SettingsForm::addSection(std::optional<QString> header,
                                      std::optional<QString> footer) {
    auto* section = new FormSection(std::move(header), std::move(footer), widget());
    // Inserts just before the closing stretch: the first section finds a count of 1 and goes to
    // index 0, the second a count of 2 and goes to index 1.
    column_->insertWidget(column_->count() - 1, section);
    return section;
}

FormToggle::FormToggle(const QString& text, std::optional<QString> symbol, QWidget* parent)
    : QCheckBox(menuText(text), parent), symbol_(std::move(symbol)) {
    // The accessible name is the text as given, not the form menuText() returns for the check box.
    setAccessibleName(text);
    drawSymbol();
}

void FormToggle::changeEvent(QEvent* event) {
    QCheckBox::changeEvent(event);
    // The icon is drawn in a fixed colour taken from the palette, so it has to be made again when
    // the palette changes.
    if (event->type() == QEvent::PaletteChange) drawSymbol();
}

void FormToggle::drawSymbol() {
    if (!symbol_) return;
    const double side = 14;
    setIcon(symbolIcon(*symbol_, primaryColor(palette()), side));
    setIconSize(QSize(int(side), int(side)));
}

} // namespace vellicor
