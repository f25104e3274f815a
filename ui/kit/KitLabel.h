#pragma once

// A line (or a few lines) of plain text in the kit's fonts and label styles. Text is never
// read as markup, so names and paths from outside show exactly as they are. Too long a text
// first shrinks (down to `minimumScale` of its size, when allowed), then is cut with "…".

#include <QColor>
#include <QFont>
#include <QWidget>
#include <optional>

namespace vellicor {

enum class LabelStyle { primary, secondary, tertiary };

// The colour text or a symbol in `style` takes from `palette`.
QColor labelColor(LabelStyle style, const QPalette& palette);

class KitLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text) // the name a screen reader reads
public:
    explicit KitLabel(QWidget* parent = nullptr);
    KitLabel(const QString& text, const QFont& font, LabelStyle style = LabelStyle::primary,
             QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setLabelFont(const QFont& font);
    QFont labelFont() const { return font_; }
    void setStyle(LabelStyle style);
    // A colour of its own in place of the label style; none returns to the style.
    void setColor(std::optional<QColor> color);
    QColor textColor() const;
    // 1 (the default) keeps the text on one line; more lets it wrap up to that many lines.
    void setMaximumLines(int lines);
    // How far a one-line text may shrink before it is cut (1 = never shrinks).
    void setMinimumScale(double scale);
    void setAlignment(Qt::Alignment alignment);
    // Selectable text can be selected with the pointer and copied (Ctrl+C or the menu).
    void setSelectable(bool on);
    bool isSelected() const { return selected_; }

    // The font size the text is drawn at in the current width (one-line labels shrink).
    double fittedPointSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont fittedFont(double width) const;
    double lineHeight(const QFont& font) const;
    void copy() const;
    void relayout();

    QString text_;
    QFont font_;
    LabelStyle style_ = LabelStyle::primary;
    std::optional<QColor> color_;
    int maxLines_ = 1;
    double minimumScale_ = 1;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool selectable_ = false;
    bool selected_ = false;
};

} // namespace vellicor
