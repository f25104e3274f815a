#pragma once

// A row of segments of which exactly one is chosen, such as the sort order of a list: equal
// segments side by side on one rounded track, the chosen one raised. A click chooses a
// segment; with the keyboard focus, the arrow keys move the choice.

#include <QStringList>
#include <QWidget>

namespace vellicor {

class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    // `accessibleName`: what the picker chooses ("Sort"); not shown.
    SegmentedPicker(QStringList titles, const QString& accessibleName, QWidget* parent = nullptr);

    int current() const { return current_; }
    // Emits `currentChanged` when the choice changes; an index out of range is ignored.
    void setCurrent(int index);
    const QStringList& titles() const { return titles_; }
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int maximumPickerWidth = 420;
    static constexpr int pickerHeight = 24;
    static constexpr double radius = 6;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList titles_;
    int current_ = 0;
};

} // namespace vellicor
