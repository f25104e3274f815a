#pragma once

#include <QFont>
#include <QWidget>

namespace vellicor {

// One line of plain text, "…" in its middle when it does not fit.
class MiddleElidedLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text) // the name a screen reader reads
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

} // namespace vellicor
