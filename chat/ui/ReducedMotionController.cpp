/*
 * Decides the reducedMotion flag at construction. A set environment switch fixes the flag for
 * good. Otherwise, on Linux, the controller subscribes to the settings portal's change signal and
 * asks the portal asynchronously for the current value. Both the first answer and later
 * notifications pass through reducedFromPortalValue and setReducedMotion, so only a boolean value
 * changes the flag and a repeated value emits nothing. QML obtains the instance through create,
 * which prefers one the composition root supplied.
 */
#include "ReducedMotionController.h"

#include "chat/ui/ProvidedSingleton.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace kelo::ui {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("enable-animations");

} // namespace

ReducedMotionController::ReducedMotionController(QObject *parent)
    : QObject(parent)
{
    // Returning here skips the portal entirely, so a set switch also ignores later desktop
    // changes.
    if (environmentDecides()) {
        m_reducedMotion = fromEnvironment();
        return;
    }
#ifdef Q_OS_LINUX
    followPortal();
#endif
}

ReducedMotionController *ReducedMotionController::create(QQmlEngine *qmlEngine, QJSEngine *engine)
{
    return providedOrOwned<ReducedMotionController>(qmlEngine, engine);
}

bool ReducedMotionController::environmentDecides()
{
    return qEnvironmentVariableIsSet("KELO_REDUCE_MOTION");
}

bool ReducedMotionController::fromEnvironment()
{
    const QByteArray value = qgetenv("KELO_REDUCE_MOTION").trimmed().toLower();
    // The value is compared after trimming and lower-casing: " Yes " counts, while "on" or "2" do
    // not.
    return value == "1" || value == "true" || value == "yes";
}

bool ReducedMotionController::reducedFromPortalValue(const QVariant &value, bool *understood)
{
    QVariant inner = value;
    // The portal wraps the value in a variant; older versions wrap it twice.
    for (int depth = 0; depth < 4 && inner.canConvert<QDBusVariant>() && inner.userType() != QMetaType::Bool; ++depth) {
        inner = inner.value<QDBusVariant>().variant();
    }
    *understood = inner.userType() == QMetaType::Bool;
    // enable-animations false means reduced motion, hence the negation.
    return *understood && !inner.toBool();
}

void ReducedMotionController::setReducedMotion(bool reduced)
{
    if (m_reducedMotion == reduced) {
        return;
    }
    m_reducedMotion = reduced;
    emit reducedMotionChanged();
}

void ReducedMotionController::followPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
        SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read
        = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    read << kGroup << kKey;
    // The watcher is parented to the controller and deleted from its own finished handler.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError()) {
            return; // no portal, or it does not know the key: motion stays on
        }
        bool understood = false;
        const bool reduced = reducedFromPortalValue(QVariant::fromValue(reply.value()), &understood);
        // A reply that is not a boolean leaves the flag as it was.
        if (understood) {
            setReducedMotion(reduced);
        }
    });
}

void ReducedMotionController::onPortalSettingChanged(
    const QString &group, const QString &key, const QDBusVariant &value)
{
    // The portal signal reports every setting, so anything but this group and key is ignored.
    if (group != kGroup || key != kKey) {
        return;
    }
    bool understood = false;
    const bool reduced = reducedFromPortalValue(QVariant::fromValue(value), &understood);
    if (understood) {
        setReducedMotion(reduced);
    }
}

} // namespace kelo::ui
