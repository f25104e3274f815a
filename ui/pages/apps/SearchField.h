#pragma once

// A search box: a magnifying glass, the text field with its placeholder, and a button that
// clears the text, shown while there is any text (blanks count), on a softly filled rounded
// rectangle of 200 × 28 points.

#include <QWidget>

class QAbstractButton;
class QLineEdit;

namespace vellicor {

class SearchField : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(const QString& prompt, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    QLineEdit* lineEdit() const { return edit_; }
    QAbstractButton* clearButton() const { return clear_; }

    static constexpr int fieldWidth = 200, fieldHeight = 28;
    static constexpr int insetX = 9, spacing = 6;
    static constexpr double radius = 8;

signals:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* edit_;
    QAbstractButton* clear_;
};

} // namespace vellicor
