#pragma once

// One bar split into coloured parts in proportion to their values, 1.5 points apart, inside
// a rounded outline. Values that add up to less than 1 are drawn as shares of 1 and leave the
// right end empty.

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

namespace vellicor {

struct Segment {
    QString label; // part of the record; the bar does not draw it
    double value;
    QColor color;
};

struct SegmentPlacement {
    double x;
    double width; // 0 for a part too narrow to show
};

// Where each part goes in a bar `barWidth` wide, in the order of `parts`.
std::vector<SegmentPlacement> segmentLayout(const std::vector<Segment>& parts, double barWidth);

class SegmentBar : public QWidget {
    Q_OBJECT
public:
    SegmentBar(std::vector<Segment> parts, double height, QWidget* parent = nullptr);

    void setParts(std::vector<Segment> parts);
    QSize sizeHint() const override;

    static constexpr double gap = 1.5;
    static constexpr double radius = 5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Segment> parts_;
    double height_;
};

} // namespace vellicor
