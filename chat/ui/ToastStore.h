#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace kelo::ui {

// The one transient toast: `show` replaces whatever is shown and starts a fresh hide timer.
class ToastStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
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

// Shows `message` as the toast.
inline void showToast(ToastStore &store, const QString &message)
{
    store.show(message);
}

} // namespace kelo::ui
