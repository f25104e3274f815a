#pragma once

// A short tinted word in a capsule, such as a "high" or "busy" marker.

#include <QColor>
#include <QWidget>

namespace vellicor {

class Pill : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text) // the name a screen reader reads
public:
    Pill(const QString& text, const QColor& color, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
};

} // namespace vellicor
