#pragma once

#include "core/AuthErrorHandler.h"
#include "core/session/AuthController.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// What screens and the route guard watch: the sign-in status and the session. Exposed to QML as the
// singleton `AuthStore`; the composition root creates the instance and provides it to the engine.
//
// Wiring, in the composition root (the HTTP client reads the token and reports 401s lazily, so it
// can be created before the controller):
//     AuthErrorHandler authErrorHandler;
//     HttpClient http({.baseUrl = ..., .accessToken = [&] { return authController.accessToken(); },
//                      .onAuthError = [&](int) { authErrorHandler.notify(); }, ...});
//     KeychainSessionStorage storage(KeychainSessionStorage::applicationService());
//     SessionStore sessionStore(storage);
//     AuthApi authApi(http);
//     AuthController authController(authApi, sessionStore);
//     AuthStore authStore(authController, {.track = ..., .invalidateGroupCount = ...,
//                                          .authErrorHandler = &authErrorHandler});
//     provideQmlSingleton(engine, &authStore);
namespace kelo::session {

struct AuthStoreOptions {
    // Records an analytics event (event name, properties). Must not throw. Optional.
    std::function<void(const QString &event, const QJsonObject &properties)> track;
    // Invalidates the island count of the conversation list after a sign-out. Optional.
    std::function<void()> invalidateGroupCount;
    // Filled with this store's onUnauthorized() while the store lives. Optional.
    core::AuthErrorHandler *authErrorHandler = nullptr;
};

class AuthStore : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AuthStore)
    QML_SINGLETON
    // "loading" from start, then "authed" or "anon".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // null, or { userNo, spaces }: the session without its tokens, which QML never needs.
    Q_PROPERTY(QVariant session READ sessionForQml NOTIFY sessionChanged)

public:
    // The controller must outlive this object.
    AuthStore(AuthController &controller, AuthStoreOptions options = {}, QObject *parent = nullptr);
    ~AuthStore() override;
    static AuthStore *create(QQmlEngine *qml, QJSEngine *js);

    QString status() const { return m_status; }
    const std::optional<AuthSession> &session() const { return m_session; }
    QVariant sessionForQml() const;

    // Start-up: loads the stored session, renews it once, settles the status, reports the outcome
    // and starts an island refresh. When a step throws, the status stays "loading" and the error
    // is thrown.
    QCoro::Task<> bootstrap();
    QCoro::Task<> sendOtp(QString phoneNumber, QString areaCode = QStringLiteral("86"));
    // On success the session is kept and the status is "authed"; on failure nothing changes and
    // the error is thrown.
    QCoro::Task<AuthSession> verifyOtp(QString phoneNumber, QString otp, QString areaCode = QStringLiteral("86"));
    // Refreshes the session's islands; any failure is ignored.
    QCoro::Task<> refreshSpaces();
    QCoro::Task<> signOut();
    // Deletes the account, then signs out. A failure is thrown and changes nothing.
    QCoro::Task<> deactivate();

public Q_SLOTS:
    // A request was answered with 401: signs out, unless already signed out.
    void onUnauthorized();

Q_SIGNALS:
    void statusChanged();
    void sessionChanged();

private:
    void setStatus(const QString &status);
    void setSession(std::optional<AuthSession> session);
    // Session null, status "anon", island count invalidated.
    void applySignedOut();
    void track(const QString &event, const QJsonObject &properties) const;

    AuthController &m_controller;
    AuthStoreOptions m_options;
    QString m_status = QStringLiteral("loading");
    std::optional<AuthSession> m_session;
};

} // namespace kelo::session
