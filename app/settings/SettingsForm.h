#pragma once

// The settings tabs' forms in the grouped style: a column of sections that scrolls when it is
// taller than the window, each section an optional header above a rounded card of rows with
// hairlines between them, and an optional footer below. A labelled row puts its label on the
// leading side and its control on the trailing side. Every text is plain text.

#include <QCheckBox>
#include <QIcon>
#include <QScrollArea>
#include <QString>
#include <optional>

class QVBoxLayout;

namespace vellicor {

class KitLabel;

// The rows of one section.
class FormSection : public QWidget {
    Q_OBJECT
public:
    FormSection(std::optional<QString> header, std::optional<QString> footer,
                QWidget* parent = nullptr);

    // A row holding the widget as it is (a toggle, a note, a row of its own), placed with
    // `alignment` (none: the row's whole width).
    void addRow(QWidget* widget, Qt::Alignment alignment = {});
    // A row of the label and, on the trailing side, the control. Returns the row.
    QWidget* addRow(const QString& label, QWidget* control);

    QWidget* card() const { return card_; }

    static constexpr double radius = 8;
    static constexpr int rowPadX = 12, rowPadY = 7;

private:
    QWidget* card_;
    QVBoxLayout* rows_;
};

class SettingsForm : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    // Appends a section.
    FormSection* addSection(std::optional<QString> header = std::nullopt,
                            std::optional<QString> footer = std::nullopt);

private:
    QVBoxLayout* column_;
};

// A toggle of the form: a check box with its text and, when given, a symbol before it, drawn
// in the text colour of its palette.
class FormToggle : public QCheckBox {
    Q_OBJECT
public:
    explicit FormToggle(const QString& text, std::optional<QString> symbol = std::nullopt,
                        QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawSymbol();
    std::optional<QString> symbol_;
};

// A caption in the secondary style that wraps.
KitLabel* formCaption(const QString& text, QWidget* parent = nullptr);

} // namespace vellicor
