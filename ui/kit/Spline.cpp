#include "ui/kit/Spline.h"

#include <algorithm>

namespace vellicor {

namespace {

// How much of a tangent's rise may be kept at a point so that its handles stay within the
// rise of the stretches on either side: a handle that reached above or below its stretch's
// ends would draw a bulge past the data (a dip under zero beside a spike, a peak over the top
// line). At a peak or a trough nothing is kept and the curve turns there, flat. The ends have
// a stretch on one side only.
// (A point at an end is passed as none: pointers rather than optionals, which GCC 12 takes
// for uninitialised here.)
double keptRise(const double* before, double at, const double* after, double rise) {
    if (rise == 0) return 0;
    double kept = 1;
    if (after) kept = std::min(kept, (*after - at) / rise);
    if (before) kept = std::min(kept, (at - *before) / rise);
    return std::max(0.0, kept);
}

} // namespace

std::vector<CubicSegment> cardinalSpline(const std::vector<QPointF>& points, double tension) {
    std::vector<CubicSegment> segments;
    const std::size_t n = points.size();
    if (n < 2) return segments;
    const double k = (1 - tension) / 6;
    // One tangent per point, shared by the handles on both sides of it so the curve stays
    // smooth through the point; its rise cut back where it would carry the curve past its
    // neighbours.
    std::vector<QPointF> tangents(n);
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF& before = points[i == 0 ? 0 : i - 1];
        const QPointF& after = points[i + 1 < n ? i + 1 : n - 1];
        const QPointF t = k * (after - before);
        const double beforeY = before.y();
        const double afterY = after.y();
        tangents[i] = QPointF(t.x(), t.y() * keptRise(i == 0 ? nullptr : &beforeY, points[i].y(),
                                                      i + 1 == n ? nullptr : &afterY, t.y()));
    }
    segments.reserve(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        segments.push_back(
            {points[i], points[i] + tangents[i], points[i + 1] - tangents[i + 1], points[i + 1]});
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
