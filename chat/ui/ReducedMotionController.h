#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace kelo::ui {

// Whether the system asks for reduced motion. Qt reports no such setting on Linux, so there the
// environment switch KELO_REDUCE_MOTION=1 stands in for it; the value is read once at start and
// later changes come through setReducedMotion.
class ReducedMotionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY reducedMotionChanged)

public:
    explicit ReducedMotionController(QObject *parent = nullptr);

    static ReducedMotionController *create(QQmlEngine *qmlEngine, QJSEngine *engine);

    // The setting as the environment gives it ("1", "true" or "yes" ask for reduced motion).
    static bool fromEnvironment();

    bool reducedMotion() const { return m_reducedMotion; }
    void setReducedMotion(bool reduced);

signals:
    void reducedMotionChanged();

private:
    bool m_reducedMotion = false;
};

} // namespace kelo::ui
