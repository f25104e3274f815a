#pragma once

// A row of segments of which one is chosen, like the desktop's segmented buttons: the Apps
// page's sort, the History page's mode, range and sort. The chosen segment stands out as a
// raised card on a faint track; a click or the arrow keys choose another and report it. No
// segment is chosen when the value it stands for is not among the segments.

#include <QStringList>
#include <QWidget>
#include <optional>

namespace vellicor {

class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedPicker(QStringList segments, QWidget* parent = nullptr);

    const QStringList& segments() const { return segments_; }
    void setSegments(QStringList segments);
    std::optional<int> current() const { return current_; }
    // Chooses without reporting it.
    void setCurrent(std::optional<int> index);

    // The rectangle of a segment inside the picker.
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double height = 24;

signals:
    // The user chose the segment at `index` (also when it was chosen already).
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int segmentAt(QPointF point) const;

    QStringList segments_;
    std::optional<int> current_;
    std::optional<int> pressed_;
    std::optional<int> hovered_;
};

} // namespace vellicor
