#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace kelo::ui {

// The one transient toast: `show` replaces whatever is shown and starts a fresh hide timer.
class ToastStore : public QObject {
    Q_OBJECT
    // The text shown, or empty when no toast is up.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY messageChanged)

public:
    static constexpr int kDurationMs = 3000;

    explicit ToastStore(QObject *parent = nullptr, int durationMs = kDurationMs);

    // The instance the composition root provided to `engine`, or a new one the engine owns.
    static ToastStore *create(QQmlEngine *qmlEngine, QJSEngine *engine);

    QString message() const { return m_message; }
    bool isShown() const { return m_shown; }

    Q_INVOKABLE void show(const QString &message);
    Q_INVOKABLE void hide();

signals:
    void messageChanged();

private:
    void setMessage(const QString &message, bool shown);

    QTimer m_hideTimer;
    QString m_message;
    bool m_shown = false;
};

// QML's `ToastStore` singleton, always the instance create() picks. It is registered through this
// wrapper because Qt 6.4 constructs a singleton type that has a default constructor by itself and
// never calls its create(), which would leave QML with an object of its own.
struct ToastStoreQml {
    Q_GADGET
    QML_FOREIGN(kelo::ui::ToastStore)
    QML_NAMED_ELEMENT(ToastStore)
    QML_SINGLETON

public:
    static ToastStore *create(QQmlEngine *qml, QJSEngine *js) { return ToastStore::create(qml, js); }
};

// Shows `message` as the toast.
inline void showToast(ToastStore &store, const QString &message)
{
    store.show(message);
}

} // namespace kelo::ui
