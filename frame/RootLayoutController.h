#pragma once

#include "frame/FrameTypes.h"

#include <QObject>
#include <QQmlEngine>
#include <functional>

namespace kelo::frame {

class ConsentStore;
class PostConsentBootstrap;

// resolveAppShellPhase: "consent" until consent is granted, then "loading" while the fonts or the
// session are loading, then "ready".
QString resolveAppShellPhase(const QString &consentStatus, bool fontsLoaded, const QString &authStatus);

// The root layout's state and start-up order. Exposed to QML as the singleton `RootLayoutController`.
//
// start() runs the first start-up action (environment, consent); each time consent becomes granted
// the post-consent bootstrap (once per run) and the session bootstrap follow. The phase decides what
// the window shows; the start-up overlay hides the first screen until the guard knows where a
// signed-in user goes.
class RootLayoutController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString consentStatus READ consentStatus NOTIFY phaseChanged)
    // "none", "spinner" or "error"
    Q_PROPERTY(QString overlay READ overlay NOTIFY overlayChanged)

public:
    struct Options {
        ConsentStore *consent = nullptr;
        PostConsentBootstrap *postConsent = nullptr;
        std::function<void()> ensureEnvironmentReady; // not awaited
        std::function<void()> bootstrapSession; // not awaited
        std::function<void()> retryIslandCount;
        TrackFn track;
        ClockFn now;
        qint64 startedAt = 0; // when the program started, for the first-ready event
    };

    explicit RootLayoutController(Options options, QObject *parent = nullptr);
    static RootLayoutController *create(QQmlEngine *qml, QJSEngine *js);

    QString phase() const { return m_phase; }
    QString consentStatus() const;
    QString overlay() const { return m_overlay; }

    void start();
    void setFontsLoaded(bool loaded);
    void setAuthStatus(const QString &status);
    // The island count store: whether its count is known, and whether its last fetch failed.
    void setIslandCountState(bool known, bool error);

    Q_INVOKABLE void retryIslandCount();

signals:
    void phaseChanged(const QString &phase);
    void overlayChanged();

private:
    void onConsentStatus();
    void update();

    Options m_options;
    bool m_started = false;
    bool m_fontsLoaded = false;
    QString m_authStatus = QString::fromLatin1(AUTH_STATUS_LOADING);
    bool m_countKnown = false;
    bool m_countError = false;
    QString m_phase = QStringLiteral("consent");
    QString m_overlay = QStringLiteral("spinner");
    QString m_lastConsentStatus;
    bool m_consentShowSent = false;
    bool m_readySent = false;
};

} // namespace kelo::frame
