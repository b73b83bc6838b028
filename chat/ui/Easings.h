#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kelo::ui {

// The design's cubic-bezier curves as functions of progress, for animations driven by hand
// (declarative animations use the control lists in Theme.motion directly).
class Easings : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // A cubic bezier from (0, 0) to (1, 1) with the control points (x1, y1) and (x2, y2).
    static QEasingCurve cubicBezier(double x1, double y1, double x2, double y2);

    Q_INVOKABLE static double easeContent(double t);
    Q_INVOKABLE static double easeMascot(double t);
    Q_INVOKABLE static double easeOut(double t);
    Q_INVOKABLE static double easeSpring(double t);
    Q_INVOKABLE static double easeInOut(double t);
};

} // namespace kelo::ui
