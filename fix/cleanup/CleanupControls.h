#pragma once

// The small controls of the Dev Cleanup page that the kit has no component for: a button that
// is only its text (links, "Scan Again"), a borderless symbol button, a one-line label that
// shortens its text in the middle, a spinning progress mark, and a symbol on its own.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace vellicor {

// Text drawn in a font and colour of its own (none: the palette's link colour); dimmed when
// disabled.
class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    TextButton(const QString& text, const QFont& font, std::optional<QColor> color = std::nullopt,
               QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
    std::optional<QColor> color_;
};

// A symbol without a frame, in the secondary colour unless given one.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, double pointSize, QWidget* parent = nullptr);
    QString symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double pointSize_;
};

// One line of plain text, "…" in its middle when it does not fit.
class MiddleElidedLabel : public QWidget {
    Q_OBJECT
public:
    MiddleElidedLabel(const QFont& font, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    // The text as it is drawn at the present width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
    QString text_;
};

// A small spinner that turns while it is shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(double side = 16, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double side_;
    double phase_ = 0;
    QVariantAnimation* turn_;
};

// A symbol at a point size, in a colour of its own (none: secondary).
class SymbolMark : public QWidget {
    Q_OBJECT
public:
    SymbolMark(const QString& symbol, double pointSize, std::optional<QColor> color = std::nullopt,
               QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double pointSize_;
    std::optional<QColor> color_;
};

} // namespace vellicor
