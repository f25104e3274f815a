#pragma once

// A label and value row of a details list: the label on the left in the secondary style, the
// value on the right, selectable so that it can be copied.

#include <QColor>
#include <QWidget>
#include <optional>

namespace vellicor {

class KitLabel;

class InfoRow : public QWidget {
    Q_OBJECT
public:
    InfoRow(const QString& label, const QString& value, std::optional<QColor> color = std::nullopt,
            QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setValueColor(std::optional<QColor> color);

    KitLabel* labelView() const { return label_; }
    KitLabel* valueView() const { return value_; }

    // The least room kept between the label and the value.
    static constexpr int minimumGap = 12;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KitLabel* label_;
    KitLabel* value_;
};

} // namespace vellicor
