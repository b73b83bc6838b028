#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace kelo::ui {

// Whether the system asks for reduced motion: animations then jump to their end.
//
// The environment switch KELO_REDUCE_MOTION wins when it is set ("1", "true" or "yes" ask for
// reduced motion, anything else does not). Otherwise, on Linux, the desktop's setting is read once
// from the settings portal (GNOME's org.gnome.desktop.interface enable-animations) and followed
// through its change notifications; where nothing reports a setting, motion is on.
class ReducedMotionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY reducedMotionChanged)

public:
    explicit ReducedMotionController(QObject *parent = nullptr);

    static ReducedMotionController *create(QQmlEngine *qmlEngine, QJSEngine *engine);

    // True when KELO_REDUCE_MOTION is set at all.
    static bool environmentDecides();
    // The switch's answer ("1", "true" or "yes").
    static bool fromEnvironment();
    // The reduced-motion answer for a portal value of enable-animations (a boolean, possibly
    // wrapped in variants); `understood` is false when the value is no boolean.
    static bool reducedFromPortalValue(const QVariant &value, bool *understood);

    bool reducedMotion() const { return m_reducedMotion; }
    void setReducedMotion(bool reduced);

signals:
    void reducedMotionChanged();

private slots:
    void onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void followPortal();

    bool m_reducedMotion = false;
};

// QML's `ReducedMotionController` singleton, always the instance create() picks. It is registered through this
// wrapper because Qt 6.4 constructs a singleton type that has a default constructor by itself and
// never calls its create(), which would leave QML with an object of its own.
struct ReducedMotionControllerQml {
    Q_GADGET
    QML_FOREIGN(kelo::ui::ReducedMotionController)
    QML_NAMED_ELEMENT(ReducedMotionController)
    QML_SINGLETON

public:
    static ReducedMotionController *create(QQmlEngine *qml, QJSEngine *js)
    {
        return ReducedMotionController::create(qml, js);
    }
};

} // namespace kelo::ui
