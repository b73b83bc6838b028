/*
 * Turns the controller's session and a status text into QML properties, emitting a change signal
 * only when a value really differs. Each public action calls the controller first and applies the
 * result through setSession and setStatus, after checking that the store still exists. A 401
 * reaches it through the AuthErrorHandler slot it fills at construction and empties at
 * destruction. Outcomes are reported through track, which swallows any error from the callback.
 * Sign-outs from any source end in applySignedOut, so session, status and island count change
 * together.
 */
#include "core/session/AuthStore.h"

#include "core/analytics/Analytics.h"
#include "shell/Async.h"
#include "shell/QmlSingleton.h"

#include <QJsonArray>
#include <QPointer>
#include <exception>

namespace kelo::session {

namespace {

const QString AUTHED = QStringLiteral("authed");
const QString ANON = QStringLiteral("anon");
const QString BOOTSTRAP_SETTLED_EVENT = QString::fromLatin1(core::AnalyticsEvent::AppBootstrapSettled);

} // namespace

AuthStore::AuthStore(AuthController &controller, AuthStoreOptions options, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_options(std::move(options))
{
    if (m_options.authErrorHandler != nullptr) {
        QPointer<AuthStore> self(this);
        // The lambda holds a QPointer, so a call that arrives after the store is gone does
        // nothing.
        m_options.authErrorHandler->onUnauthorized = [self] {
            if (self) {
                self->onUnauthorized();
            }
        };
    }
}

AuthStore::~AuthStore()
{
    if (m_options.authErrorHandler != nullptr) {
        // Emptied so the handler keeps no callback into a destroyed store.
        m_options.authErrorHandler->onUnauthorized = nullptr;
    }
}

AuthStore *AuthStore::create(QQmlEngine *, QJSEngine *js)
{
    return qmlSingletonFrom<AuthStore>(js);
}

QVariant AuthStore::sessionForQml() const
{
    if (!m_session) {
        // QML receives null, not an empty map.
        return QVariant::fromValue(nullptr);
    }
    QVariantList spaces;
    for (const core::SpaceCard &card : m_session->spaces) {
        // Each card goes through the schema to JSON and then to a variant map, so QML gets plain
        // objects and never the tokens.
        spaces.append(core::spaceCardSchema.toJson(card).toObject().toVariantMap());
    }
    return QVariantMap {{QStringLiteral("userNo"), m_session->userNo}, {QStringLiteral("spaces"), spaces}};
}

QCoro::Task<> AuthStore::bootstrap()
{
    // Times the whole start-up, the renewal included, for the settled event.
    QElapsedTimer timer;
    timer.start();
    QPointer<AuthStore> self(this);
    // The error is held so the failure can be reported after the try, then thrown again unchanged.
    std::exception_ptr failure;
    try {
        std::optional<AuthSession> session = co_await m_controller.bootstrap();
        if (session) {
            // After a refusal this gives nothing, and the status below becomes "anon".
            session = co_await m_controller.refreshSession();
        }
        if (!self) {
            co_return;
        }
        setSession(session);
        setStatus(session ? AUTHED : ANON);
        track(BOOTSTRAP_SETTLED_EVENT,
            QJsonObject {{QStringLiteral("duration_ms"), double(timer.elapsed())},
                {QStringLiteral("outcome"), QStringLiteral("success")},
                {QStringLiteral("auth_result"), session ? AUTHED : ANON}});
        if (session) {
            // Not awaited: bootstrap settles without waiting for islands, and refreshSpaces
            // catches its own failures.
            kelo::startDetached(refreshSpaces(), nullptr);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Reported only while the store still exists; the error is thrown either way and the
        // status stays "loading".
        if (self) {
            QJsonObject properties = core::resolveErrorProps(failure);
            properties.insert(QStringLiteral("duration_ms"), double(timer.elapsed()));
            properties.insert(QStringLiteral("outcome"), QStringLiteral("fail"));
            track(BOOTSTRAP_SETTLED_EVENT, properties);
        }
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> AuthStore::sendOtp(QString phoneNumber, QString areaCode)
{
    co_await m_controller.sendOtp(std::move(phoneNumber), std::move(areaCode));
}

QCoro::Task<AuthSession> AuthStore::verifyOtp(QString phoneNumber, QString otp, QString areaCode)
{
    QPointer<AuthStore> self(this);
    AuthSession session = co_await m_controller.verifyOtp(std::move(phoneNumber), std::move(otp), std::move(areaCode));
    // On failure the await above throws, so the session and status are never touched.
    if (self) {
        setSession(session);
        setStatus(AUTHED);
    }
    co_return session;
}

QCoro::Task<> AuthStore::refreshSpaces()
{
    QPointer<AuthStore> self(this);
    std::optional<AuthSession> next;
    try {
        next = co_await m_controller.refreshSpaces();
    } catch (...) {
        co_return; // background work: the next trigger tries again
    }
    // Only onto the same signed-in user: a sign-out (or another sign-in) during the request or the
    // save is the user's last action and stands.
    if (self && next && m_status == AUTHED && m_session && m_session->userNo == next->userNo) {
        setSession(std::move(next));
    }
}

QCoro::Task<> AuthStore::signOut()
{
    // The controller forgets the session before its first await; the state follows at once, so a
    // second 401 arriving while the stored copy is deleted finds "anon" and does nothing.
    QCoro::Task<> clearing = m_controller.signOut();
    applySignedOut();
    // The stored copy is deleted after the state already reads "anon"; an error from the deletion
    // reaches the caller.
    co_await std::move(clearing);
}

QCoro::Task<> AuthStore::deactivate()
{
    QPointer<AuthStore> self(this);
    // A failure throws here, before applySignedOut, so the state is kept; on success the
    // controller has already signed out.
    co_await m_controller.deactivate();
    if (self) {
        applySignedOut();
    }
}

void AuthStore::onUnauthorized()
{
    // Only "anon" is skipped; a 401 while still "loading" also starts a sign-out.
    if (m_status == ANON) {
        return;
    }
    // Started without waiting, since a slot cannot await.
    kelo::startDetached(signOut(), nullptr);
}

void AuthStore::setStatus(const QString &status)
{
    if (m_status == status) {
        return;
    }
    m_status = status;
    Q_EMIT statusChanged();
}

void AuthStore::setSession(std::optional<AuthSession> session)
{
    // Compares whole sessions, tokens included, so a renewed token emits sessionChanged even
    // though QML never sees tokens.
    if (m_session == session) {
        return;
    }
    m_session = std::move(session);
    Q_EMIT sessionChanged();
}

void AuthStore::applySignedOut()
{
    setSession(std::nullopt);
    setStatus(ANON);
    // The callback is optional and runs after the status change.
    if (m_options.invalidateGroupCount) {
        m_options.invalidateGroupCount();
    }
}

void AuthStore::track(const QString &event, const QJsonObject &properties) const
{
    if (!m_options.track) {
        return;
    }
    try {
        m_options.track(event, properties);
    } catch (...) {
        // Analytics never changes the outcome of what it reports.
    }
}

} // namespace kelo::session
