/*
 * Singleton store holding at most one alert for QML to show. Each show overload (C++ request,
 * script object, or title, message and buttons) replaces the current request and emits
 * requestChanged. headline, body and buttonList read from that request. press dismisses it and
 * then runs the chosen button's callback, which wraps the script function in a std::function.
 */
#include "AlertDialogStore.h"

#include "chat/ui/KitRules.h"
#include "chat/ui/ProvidedSingleton.h"

#include <QLoggingCategory>

namespace kelo::ui {

namespace {

Q_LOGGING_CATEGORY(lcAlert, "kelo.ui.alert")

QString stringProperty(const QJSValue &object, const QString &name)
{
    const QJSValue value = object.property(name);
    // Undefined and null become empty strings rather than their script spellings.
    return value.isUndefined() || value.isNull() ? QString() : value.toString();
}

AlertButton buttonFromScript(const QJSValue &value)
{
    AlertButton button;
    button.text = stringProperty(value, QStringLiteral("text"));
    button.style = stringProperty(value, QStringLiteral("style"));
    const QJSValue callback = value.property(QStringLiteral("onPress"));
    if (callback.isCallable()) {
        button.onPress = [callback]() mutable {
            const QJSValue result = callback.call();
            // An error thrown by the script callback is logged and does not propagate.
            if (result.isError()) {
                qCWarning(lcAlert) << "alert button action failed:" << result.toString();
            }
        };
    }
    return button;
}

QList<AlertButton> buttonsFromScript(const QJSValue &list)
{
    QList<AlertButton> buttons;
    if (!list.isArray()) {
        return buttons;
    }
    // Entries that are not objects are skipped, so indexes can shift relative to the script array.
    const int count = list.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < count; ++i) {
        const QJSValue item = list.property(quint32(i));
        if (item.isObject()) {
            buttons.append(buttonFromScript(item));
        }
    }
    return buttons;
}

} // namespace

AlertDialogStore *AlertDialogStore::create(QQmlEngine *qmlEngine, QJSEngine *engine)
{
    return providedOrOwned<AlertDialogStore>(qmlEngine, engine);
}

QString AlertDialogStore::headline() const
{
    return m_request ? alertText(m_request->title, m_request->message).headline : QString();
}

QString AlertDialogStore::body() const
{
    return m_request ? alertText(m_request->title, m_request->message).body : QString();
}

QVariantList AlertDialogStore::buttonList() const
{
    QVariantList list;
    if (!m_request) {
        return list;
    }
    for (const AlertButton &button : m_request->buttons) {
        list.append(QVariantMap {{QStringLiteral("text"), button.text}, {QStringLiteral("style"), button.style}});
    }
    // With no buttons, a single placeholder with empty text and style is offered so the dialog can
    // still be closed; press(0) accepts it.
    if (list.isEmpty()) {
        list.append(QVariantMap {{QStringLiteral("text"), QString()}, {QStringLiteral("style"), QString()}});
    }
    return list;
}

void AlertDialogStore::show(AlertRequest request)
{
    // A request already shown is replaced without running any of its buttons.
    m_request = std::move(request);
    emit requestChanged();
}

void AlertDialogStore::show(const QJSValue &request)
{
    show(AlertRequest {stringProperty(request, QStringLiteral("title")),
        stringProperty(request, QStringLiteral("message")),
        buttonsFromScript(request.property(QStringLiteral("buttons")))});
}

void AlertDialogStore::showAlert(const QString &title, const QString &message, const QJSValue &buttons)
{
    show(AlertRequest {title, message, buttonsFromScript(buttons)});
}

void AlertDialogStore::dismiss()
{
    // Returning early here avoids emitting requestChanged when nothing is shown.
    if (!m_request) {
        return;
    }
    m_request.reset();
    emit requestChanged();
}

void AlertDialogStore::press(int index)
{
    if (!m_request) {
        return;
    }
    // The action is copied out before dismiss resets the request that owns the buttons.
    std::function<void()> action;
    if (index >= 0 && index < m_request->buttons.size()) {
        action = m_request->buttons.at(index).onPress;
    } else if (!(index == 0 && m_request->buttons.isEmpty())) {
        return; // not a button of the shown request
    }
    // Dismissing first means an action that shows a new alert is not cleared afterwards.
    dismiss();
    if (action) {
        action();
    }
}

} // namespace kelo::ui
