/*
 * Builds a search box around a frameless line edit, which holds the only copy of the text. Typing,
 * setText and the clear button all change that line edit, and its textChanged signal then shows or
 * hides the button and is passed on as the field's own signal. Nothing else has to keep the button
 * in step with the text.
 */
#include "ui/pages/apps/SearchField.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <cmath>

namespace vellicor {

namespace {

// The clear button: the symbol alone, no bezel.
class ClearButton : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent) : QAbstractButton(parent) {
        const int side = int(std::ceil(symbolSide(12.5)));
        setFixedSize(side, side);
        setCursor(Qt::ArrowCursor);
        // A click on the button leaves the keyboard focus where it was, so typing can go on after
        // clearing.
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QStringLiteral("Clear"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is read from the palette at each paint, so a palette change needs no extra
        // handling here.
        paintSymbol(painter, QStringLiteral("xmark.circle.fill"), QRectF(rect()), width(),
                    tertiaryColor(palette()));
    }
};

} // namespace

SearchField::SearchField(const QString& prompt, QWidget* parent) : QWidget(parent) {
    setFixedSize(fieldWidth, fieldHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(insetX, 0, insetX, 0);
    row->setSpacing(spacing);
    row->addWidget(
        new SymbolIcon(QStringLiteral("magnifyingglass"), 11, LabelStyle::secondary, this), 0,
        Qt::AlignVCenter);

    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setFont(kitFont(12.5));
    edit_->setPlaceholderText(prompt);
    edit_->setAccessibleName(prompt);
    edit_->setClearButtonEnabled(false);
    // The field's own rounded fill shows through the line edit.
    QPalette p = edit_->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    edit_->setPalette(p);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The stretch of 1 gives the line edit all the width the symbols leave; while the clear button
    // is hidden, the layout gives its space to the text as well.
    row->addWidget(edit_, 1, Qt::AlignVCenter);

    clear_ = new ClearButton(this);
    // An empty line edit has sent no textChanged yet, so the starting state is set by hand.
    clear_->setVisible(false);
    row->addWidget(clear_, 0, Qt::AlignVCenter);

    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
    connect(clear_, &QAbstractButton::clicked, this, [this] { edit_->clear(); });
}

QString SearchField::text() const {
    return edit_->text();
}

void SearchField::setText(const QString& text) {
    edit_->setText(text);
}

void SearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), radius),
                     withOpacity(primaryColor(palette()), 0.06));
}

} // namespace vellicor
