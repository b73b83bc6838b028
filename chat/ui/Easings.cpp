/*
 * Builds easing curves from cubic-bezier control points and evaluates them at a progress value.
 * Each ease function builds its curve once, in a function-local static, and afterwards only reads
 * it, so repeated calls do no setup.
 */
#include "Easings.h"

#include <QPointF>

namespace kelo::ui {

// The spline starts at (0, 0), and the segment ends at (1, 1); the four arguments give only the
// two control points between them.
QEasingCurve Easings::cubicBezier(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

double Easings::easeContent(double t)
{
    static const QEasingCurve curve = cubicBezier(0.2, 0.7, 0.3, 1);
    return curve.valueForProgress(t);
}

double Easings::easeMascot(double t)
{
    static const QEasingCurve curve = cubicBezier(0.4, 0, 0.2, 1);
    return curve.valueForProgress(t);
}

double Easings::easeOut(double t)
{
    static const QEasingCurve curve = cubicBezier(0.22, 1, 0.36, 1);
    return curve.valueForProgress(t);
}

double Easings::easeSpring(double t)
{
    static const QEasingCurve curve = cubicBezier(0.34, 1.56, 0.64, 1);
    return curve.valueForProgress(t);
}

double Easings::easeInOut(double t)
{
    static const QEasingCurve curve = cubicBezier(0.65, 0, 0.35, 1);
    return curve.valueForProgress(t);
}

} // namespace kelo::ui
