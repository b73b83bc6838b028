/*
 * Lets QML open message links through an injected open function. `open` trims the address and
 * defers the call to a later event-loop turn, and any std::exception it throws is swallowed.
 * `create` reuses an instance stored on the JS engine under the class name, or else builds one
 * that forwards to a shell LinkOpener.
 */
#include "MessageLinks.h"

#include "shell/services/LinkOpener.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QTimer>
#include <exception>

namespace kelo::chat {

MessageLinks::MessageLinks(OpenFn open, QObject *parent)
    : QObject(parent)
    , m_open(std::move(open))
{
}

MessageLinks *MessageLinks::create(QQmlEngine *qml, QJSEngine *js)
{
    // A provided instance gets C++ ownership, so the QML engine never deletes it.
    auto *provided = qobject_cast<MessageLinks *>(js->property(staticMetaObject.className()).value<QObject *>());
    if (provided != nullptr) {
        QJSEngine::setObjectOwnership(provided, QJSEngine::CppOwnership);
        return provided;
    }
    auto *links = new MessageLinks({}, qml);
    auto *opener = new shell::LinkOpener({}, links);
    links->m_open = [opener](const QString &address) { opener->openUrl(address); };
    return links;
}

void MessageLinks::open(const QString &address) const
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || !m_open) {
        return;
    }
    // The zero timer makes `open` return at once. The lambda captures a copy of `m_open`, and with
    // `this` as context the call is dropped if this object dies first.
    QTimer::singleShot(0, this, [open = m_open, trimmed] {
        try {
            open(trimmed);
        } catch (const std::exception &) {
            // not openable: ignored
        }
    });
}

} // namespace kelo::chat
