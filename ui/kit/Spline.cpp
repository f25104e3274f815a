#include "ui/kit/Spline.h"

namespace vellicor {

std::vector<CubicSegment> cardinalSpline(const std::vector<QPointF>& points, double tension) {
    std::vector<CubicSegment> segments;
    const std::size_t n = points.size();
    if (n < 2) return segments;
    const double k = (1 - tension) / 6;
    segments.reserve(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const QPointF& before = points[i == 0 ? 0 : i - 1];
        const QPointF& from = points[i];
        const QPointF& to = points[i + 1];
        const QPointF& after = points[i + 2 < n ? i + 2 : n - 1];
        segments.push_back({from, from + k * (to - before), to - k * (after - from), to});
    }
    return segments;
}

QPainterPath splinePath(const std::vector<QPointF>& points) {
    QPainterPath path;
    if (points.empty()) return path;
    path.moveTo(points.front());
    for (const CubicSegment& s : cardinalSpline(points))
        path.cubicTo(s.control1, s.control2, s.to);
    return path;
}

QPainterPath splineArea(const std::vector<QPointF>& points, double baseline) {
    QPainterPath path;
    if (points.size() < 2) return path;
    path.moveTo(points.front().x(), baseline);
    path.lineTo(points.front());
    for (const CubicSegment& s : cardinalSpline(points))
        path.cubicTo(s.control1, s.control2, s.to);
    path.lineTo(points.back().x(), baseline);
    path.closeSubpath();
    return path;
}

QPainterPath splineBand(const std::vector<QPointF>& upper, const std::vector<QPointF>& lower) {
    QPainterPath path;
    if (upper.size() < 2 || lower.size() != upper.size()) return path;
    path.moveTo(upper.front());
    for (const CubicSegment& s : cardinalSpline(upper))
        path.cubicTo(s.control1, s.control2, s.to);
    path.lineTo(lower.back());
    const std::vector<QPointF> back(lower.rbegin(), lower.rend());
    for (const CubicSegment& s : cardinalSpline(back))
        path.cubicTo(s.control1, s.control2, s.to);
    path.closeSubpath();
    return path;
}

} // namespace vellicor
