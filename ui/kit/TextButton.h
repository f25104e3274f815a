#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <optional>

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

} // namespace vellicor
