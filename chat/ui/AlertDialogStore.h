#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace kelo::ui {

struct AlertButton {
    QString text; // empty: the host shows its "OK" text
    QString style; // "cancel", "destructive" or empty
    std::function<void()> onPress;
};

struct AlertRequest {
    QString title;
    QString message;
    QList<AlertButton> buttons; // empty: one "OK" button
};

// The one modal alert dialog. A new request replaces the one shown; pressing a button first
// dismisses the dialog and then runs the button's action.
class AlertDialogStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ isShown NOTIFY requestChanged)
    // The headline and the body line of the shown request (see alertText).
    Q_PROPERTY(QString headline READ headline NOTIFY requestChanged)
    Q_PROPERTY(QString body READ body NOTIFY requestChanged)
    // The buttons to draw, in order: [{text, style}]; never empty while shown.
    Q_PROPERTY(QVariantList buttons READ buttonList NOTIFY requestChanged)

public:
    using QObject::QObject;

    static AlertDialogStore *create(QQmlEngine *qmlEngine, QJSEngine *engine);

    bool isShown() const { return m_request.has_value(); }
    QString headline() const;
    QString body() const;
    QVariantList buttonList() const;
    const std::optional<AlertRequest> &request() const { return m_request; }

    void show(AlertRequest request);

    // From QML: {title, message, buttons: [{text, style, onPress}]}.
    Q_INVOKABLE void show(const QJSValue &request);
    // The short form: showAlert(title, message, buttons).
    Q_INVOKABLE void showAlert(const QString &title, const QString &message = {}, const QJSValue &buttons = {});
    Q_INVOKABLE void dismiss();
    // Dismisses the dialog, then runs the action of button `index` of the shown request.
    Q_INVOKABLE void press(int index);

signals:
    void requestChanged();

private:
    std::optional<AlertRequest> m_request;
};

// QML's `AlertDialogStore` singleton, always the instance create() picks. It is registered through this
// wrapper because Qt 6.4 constructs a singleton type that has a default constructor by itself and
// never calls its create(), which would leave QML with an object of its own.
struct AlertDialogStoreQml {
    Q_GADGET
    QML_FOREIGN(kelo::ui::AlertDialogStore)
    QML_NAMED_ELEMENT(AlertDialogStore)
    QML_SINGLETON

public:
    static AlertDialogStore *create(QQmlEngine *qml, QJSEngine *js) { return AlertDialogStore::create(qml, js); }
};

// Shows `request` as the alert dialog.
inline void showAlertDialog(AlertDialogStore &store, AlertRequest request)
{
    store.show(std::move(request));
}

// The short form for confirmations; each button's action runs after the dialog has closed.
inline void showAlert(
    AlertDialogStore &store, const QString &title, const QString &message = {}, QList<AlertButton> buttons = {})
{
    store.show(AlertRequest {title, message, std::move(buttons)});
}

} // namespace kelo::ui
