#pragma once

// The upper-case caption over a section or a figure, with an optional count in a small
// capsule after it.

#include <QWidget>
#include <optional>

namespace vellicor {

class CapsLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ shownText) // the name a screen reader reads
public:
    explicit CapsLabel(const QString& text, std::optional<long long> count = std::nullopt,
                       QWidget* parent = nullptr);

    void setText(const QString& text);
    void setCount(std::optional<long long> count);
    // What the caption shows: the text in upper case.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    std::optional<long long> count_;
};

} // namespace vellicor
