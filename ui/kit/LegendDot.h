#pragma once

// One entry of a chart legend: the series colour as a dot, its name and its current value.

#include <QColor>
#include <QWidget>
#include <optional>

namespace vellicor {

class LegendDot : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text) // the name a screen reader reads
public:
    LegendDot(const QColor& color, const QString& label,
              std::optional<QString> value = std::nullopt, QWidget* parent = nullptr);

    void setValue(std::optional<QString> value);
    // The label, and the value after it when there is one.
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QString label_;
    std::optional<QString> value_;
};

} // namespace vellicor
