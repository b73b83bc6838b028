#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace kelo::core {
class Analytics;
class EnvironmentHolder;
} // namespace kelo::core

namespace kelo::debugtools {

// The labels the developer screen shows for an environment name ("dev", "prod"); the name itself
// for any other.
QString environmentLabel(const QString &name);
// One line of the health probe: "HTTP <status>" for any answer, "error: <text>" for a failure.
QString healthLine(int httpStatus, const QString &failure);

// What the developer tools screen needs from the rest of the program. Built only into a program
// configured with KELO_DEBUG_TOOLS; the composition root provides it to QML as the singleton
// `DebugToolsServices`.
class DebugToolsServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Options {
        core::EnvironmentHolder *environment = nullptr; // required
        core::Analytics *analytics = nullptr; // required
        std::function<QString()> apiBaseUrl; // the API origin requests go to now (required)
        std::function<QString()> wsUrl; // the realtime address (required)
        std::function<void(const QString &href)> navigate; // opens an in-app route (required)
        int healthTimeoutMs = 10000;
    };

    // The objects named in `options` must outlive the services.
    explicit DebugToolsServices(Options options, QObject *parent = nullptr);
    static DebugToolsServices *create(QQmlEngine *qmlEngine, QJSEngine *engine);

    const Options &options() const { return m_options; }
    QNetworkAccessManager &network() { return m_network; }

signals:
    // The environment, the session or the analytics context changed.
    void contextChanged();

private:
    Options m_options;
    QNetworkAccessManager m_network;
};

// The state and actions of the developer tools screen; one per screen:
//   DebugToolsController { services: DebugToolsServices }
class DebugToolsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::debugtools::DebugToolsServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // [{ name, label, current }] in the picker's order.
    Q_PROPERTY(QVariantList environments READ environments NOTIFY contextChanged)
    Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY contextChanged)
    Q_PROPERTY(QString apiBaseUrl READ apiBaseUrl NOTIFY contextChanged)
    Q_PROPERTY(QString wsUrl READ wsUrl NOTIFY contextChanged)
    // "" before the first probe, "checking..." while one runs, then its line.
    Q_PROPERTY(QString healthText READ healthText NOTIFY healthTextChanged)
    Q_PROPERTY(bool probing READ probing NOTIFY healthTextChanged)
    // [{ key, value }]: the device id, then the analytics context; "—" for what is absent.
    Q_PROPERTY(QVariantList trackingRows READ trackingRows NOTIFY contextChanged)
    Q_PROPERTY(QString pingLabel READ pingLabel NOTIFY pingCountChanged)
    Q_PROPERTY(int pingCount READ pingCount NOTIFY pingCountChanged)

public:
    explicit DebugToolsController(QObject *parent = nullptr);
    ~DebugToolsController() override;

    DebugToolsServices *services() const { return m_services; }
    void setServices(DebugToolsServices *services);

    QVariantList environments() const;
    QString currentLabel() const;
    QString apiBaseUrl() const;
    QString wsUrl() const;
    QString healthText() const { return m_healthText; }
    bool probing() const { return m_probe != nullptr; }
    QVariantList trackingRows() const;
    QString pingLabel() const;
    int pingCount() const { return m_pingCount; }

    Q_INVOKABLE void selectEnvironment(const QString &name);
    // GET <API origin>/health; a probe already running is dropped for the new one.
    Q_INVOKABLE void probeHealth();
    // Records "debug_ping" with n = presses so far plus one.
    Q_INVOKABLE void sendPing();
    Q_INVOKABLE void openInviteReveal();
    Q_INVOKABLE void openOnboardingFlow();

signals:
    void servicesChanged();
    void contextChanged();
    void healthTextChanged();
    void pingCountChanged();

private:
    void setHealthText(const QString &text);
    void finishProbe();

    QPointer<DebugToolsServices> m_services;
    QMetaObject::Connection m_contextConnection;
    QPointer<QNetworkReply> m_probe;
    QString m_healthText;
    int m_pingCount = 0;
};

} // namespace kelo::debugtools
