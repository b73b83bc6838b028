/*
 * Holds the single toast's text and visibility, with a single-shot timer that clears both after
 * the configured duration. show and hide both pass through setMessage, which emits messageChanged
 * only on a real change.
 */
#include "ToastStore.h"

#include "chat/ui/ProvidedSingleton.h"

namespace kelo::ui {

ToastStore::ToastStore(QObject *parent, int durationMs)
    : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setTimerType(Qt::PreciseTimer);
    m_hideTimer.setInterval(durationMs);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { setMessage({}, false); });
}

ToastStore *ToastStore::create(QQmlEngine *qmlEngine, QJSEngine *engine)
{
    return providedOrOwned<ToastStore>(qmlEngine, engine);
}

void ToastStore::show(const QString &message)
{
    // Restarting the one timer drops the pending hide, so the new toast gets its full time.
    m_hideTimer.start();
    setMessage(message, true);
}

void ToastStore::hide()
{
    m_hideTimer.stop();
    setMessage({}, false);
}

void ToastStore::setMessage(const QString &message, bool shown)
{
    // One signal serves both properties, since both are set together here.
    if (m_message == message && m_shown == shown) {
        return;
    }
    m_message = message;
    m_shown = shown;
    emit messageChanged();
}

} // namespace kelo::ui
