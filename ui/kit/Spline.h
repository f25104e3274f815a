#pragma once

// The smooth curve the charts draw through their points: a cardinal spline at tension 0.5.
// Each stretch from one point to the next is a cubic Bézier whose control points follow the
// line between the neighbouring points; the ends repeat their own point as the neighbour,
// so the curve passes through every point and starts and ends without a kink. The handles'
// rise is cut back where it would reach past a neighbour's height, so the curve never leaves
// the band between the lowest and the highest point (it turns flat at peaks and troughs).

#include <QPainterPath>
#include <QPointF>
#include <vector>

namespace vellicor {

struct CubicSegment {
    QPointF from, control1, control2, to;
};

constexpr double chartTension = 0.5;

std::vector<CubicSegment> cardinalSpline(const std::vector<QPointF>& points,
                                         double tension = chartTension);

// The spline as an open path; the area under it down to `baseline` as a closed one.
QPainterPath splinePath(const std::vector<QPointF>& points);
QPainterPath splineArea(const std::vector<QPointF>& points, double baseline);
// The band between two splines through points at the same x positions: `upper` left to
// right, then `lower` back from right to left.
QPainterPath splineBand(const std::vector<QPointF>& upper, const std::vector<QPointF>& lower);

} // namespace vellicor
