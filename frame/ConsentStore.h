#pragma once

#include "core/LocalStorage.h"
#include "frame/FrameTypes.h"

#include <QObject>
#include <QQmlEngine>
#include <functional>

namespace kelo::frame {

// Privacy consent on this device: true only for a stored "granted" (storage errors give false).
bool hasGrantedConsent(const core::LocalStorage &storage);
bool persistGrantedConsent(core::LocalStorage &storage);
void clearConsent(core::LocalStorage &storage);

// The privacy consent gate. On the desktop consent counts as granted from the start; the status
// becomes "required" only when an acceptance cannot be written. Exposed to QML as `ConsentStore`.
class ConsentStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    struct Options {
        TrackFn track;
        std::function<void()> forceExitApp; // does nothing on the desktop
    };

    ConsentStore(core::LocalStorage &storage, Options options, QObject *parent = nullptr);
    static ConsentStore *create(QQmlEngine *qml, QJSEngine *js);

    QString status() const { return m_status; }

    Q_INVOKABLE void hydrate();
    Q_INVOKABLE void accept();
    Q_INVOKABLE void decline();

signals:
    void statusChanged();

private:
    void setStatus(const QString &status);

    core::LocalStorage &m_storage;
    Options m_options;
    QString m_status = QStringLiteral("granted");
};

// runPostConsentBootstrap: the start-up steps that wait for consent, run once per run however often
// it is called.
class PostConsentBootstrap {
public:
    struct Steps {
        std::function<void()> startNetworkStatusTracking;
        std::function<void()> initAnalyticsCommonContext;
        std::function<void()> installGlobalErrorHandler;
        std::function<void()> startDeviceIdInCommonQuery;
    };

    explicit PostConsentBootstrap(Steps steps)
        : m_steps(std::move(steps))
    {
    }
    void run();
    bool hasRun() const { return m_ran; }

private:
    Steps m_steps;
    bool m_ran = false;
};

} // namespace kelo::frame
