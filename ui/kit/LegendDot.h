#pragma once

// One entry of a chart legend: the series colour as a dot, its name and its current value.

#include <QColor>
#include <QWidget>
#include <optional>

namespace vellicor {

class LegendDot : public QWidget {
    Q_OBJECT
public:
    LegendDot(const QColor& color, const QString& label,
              std::optional<QString> value = std::nullopt, QWidget* parent = nullptr);

    void setValue(std::optional<QString> value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QString label_;
    std::optional<QString> value_;
};

} // namespace vellicor
