/*
 * Controls the join-by-code screen. It takes an invite code from the route, the clipboard or
 * typing, may preview the inviter, calls the join request and pushes the claim route built from
 * the result. start() tracks the show, then hands a route code to handleRouteCode, or uses the
 * clipboard, or asks for focus. Each edit is normalised through inviteCodeFromInput and joins
 * automatically once the code is INVITE_CODE_LENGTH long. m_phase ("idle", "joining", "error")
 * with m_errorText, m_pasted, m_awaitingConfirmation and atLimit decides the note shown.
 * m_inFlight blocks a second join and makes a late preview result be dropped.
 */
#include "features/onboarding/JoinController.h"

#include "chat/list/AvatarKeys.h"
#include "core/analytics/Analytics.h"
#include "core/invite/Invitations.h"
#include "features/onboarding/OnboardingServices.h"
#include "frame/RouteTable.h"
#include "shell/Async.h"

#include <QJsonObject>
#include <QUrl>

namespace kelo::onboarding {

namespace {

QString encodeComponent(const QString &value)
{
    // Leaves letters, digits, -._~ and !*'() as they are and percent-encodes the rest, the same
    // set JavaScript's encodeURIComponent keeps. Example: "a b&c" gives "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("!*'()")));
}

QJsonValue orNull(const std::optional<QString> &value)
{
    // An empty string is reported as null, the same as a missing value.
    return value && !value->isEmpty() ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

void ignoreFailure(std::exception_ptr)
{
}

} // namespace

JoinController::JoinController(QObject *parent)
    : QObject(parent)
{
}

void JoinController::setServices(OnboardingServices *services)
{
    if (m_services == services) {
        return;
    }
    // The old services are disconnected so their group-count signal stops reaching this
    // controller. The new connection turns it into changed because atLimit reads the services.
    if (m_services) {
        disconnect(m_services, nullptr, this, nullptr);
    }
    m_services = services;
    if (m_services) {
        connect(m_services, &OnboardingServices::groupCountChanged, this, &JoinController::changed);
    }
    emit servicesChanged();
    emit changed();
    // If start() ran before services arrived, the route code is handled now; handleRouteCode
    // returns early while services are missing.
    if (m_started) {
        handleRouteCode();
    }
}

void JoinController::setParams(const QVariantMap &params)
{
    if (m_params == params) {
        return;
    }
    m_params = params;
    emit paramsChanged();
    if (m_started) {
        handleRouteCode();
    }
}

QString JoinController::routeCode() const
{
    return frame::firstParam(m_params, QStringLiteral("code")).trimmed();
}

bool JoinController::external() const
{
    const QVariant value = m_params.value(QStringLiteral("external"));
    // A real bool is taken as is; a string counts only when it is exactly "true", so "1" or "TRUE"
    // is false.
    return value.typeId() == QMetaType::Bool ? value.toBool() : value.toString() == QLatin1String("true");
}

QString JoinController::inviterAvatarSource() const
{
    return chat::resolveAvatarSource(m_inviterAvatarId);
}

bool JoinController::atLimit() const
{
    // Without services the limit is never reported.
    return m_services && m_services->atLimit();
}

bool JoinController::canJoin() const
{
    return !m_code.trimmed().isEmpty() && !m_inFlight && !atLimit();
}

QString JoinController::noteKind() const
{
    // Priority runs limit, then error, then pasted, then hint; inside the hint, the confirm text
    // wins while a confirmation is awaited.
    if (atLimit()) {
        return QStringLiteral("limit");
    }
    if (m_phase == QLatin1String("error")) {
        return QStringLiteral("error");
    }
    if (m_pasted) {
        return QStringLiteral("pasted");
    }
    return QStringLiteral("hint");
}

QString JoinController::noteText() const
{
    if (!m_services) {
        return {};
    }
    const QString kind = noteKind();
    if (kind == QLatin1String("limit")) {
        return m_services->text(QStringLiteral("onboarding.roleLimitReached"));
    }
    if (kind == QLatin1String("error")) {
        // An empty error text falls back to the generic join error string.
        return m_errorText.isEmpty() ? m_services->text(QStringLiteral("onboarding.joinError")) : m_errorText;
    }
    if (kind == QLatin1String("pasted")) {
        return m_services->text(QStringLiteral("onboarding.joinPastedHint"));
    }
    if (m_awaitingConfirmation) {
        return m_services->text(QStringLiteral("onboarding.joinConfirmHint"));
    }
    return m_services->text(QStringLiteral("onboarding.joinNoCodeHint"));
}

void JoinController::start()
{
    if (m_started) {
        return;
    }
    // m_started is set even without services; setServices then handles the route code later.
    m_started = true;
    const QString route = routeCode();
    if (m_services) {
        QJsonObject props {
            {QStringLiteral("entry"), route.isEmpty() ? QStringLiteral("manual") : QStringLiteral("deeplink")},
            {QStringLiteral("prefilled"), !route.isEmpty()}};
        if (!route.isEmpty()) {
            props.insert(QStringLiteral("invite_code"), route);
        }
        m_services->track(QStringLiteral("onboarding_join_show"), props);
    }
    if (route.isEmpty()) {
        // The desktop has no clipboard prefill (readClipboardInviteCode gives nothing): focus the cells.
        if (const auto fromClipboard = core::readClipboardInviteCode(); fromClipboard && m_code.isEmpty()) {
            m_code = *fromClipboard;
            m_pasted = true;
            core::clearClipboard();
            emit changed();
        } else {
            emit focusRequested();
        }
        return;
    }
    handleRouteCode();
}

void JoinController::handleRouteCode()
{
    const QString route = routeCode();
    // m_lastRouteCode makes each distinct route code handled once across start, setParams and
    // setServices. The same code does nothing a second time, even after a failed join.
    if (route.isEmpty() || route == m_lastRouteCode || !m_services) {
        return;
    }
    m_lastRouteCode = route;
    m_services->track(QStringLiteral("onboarding_join_code_prefill"),
        {{QStringLiteral("entry"), QStringLiteral("deeplink")}, {QStringLiteral("invite_code"), route}});
    const QString code = core::inviteCodeFromInput(route, QString());
    m_pasted = false;
    // Inviter details from an earlier code are cleared before the new code is checked.
    m_inviterName.clear();
    m_inviterAvatarId.clear();
    if (code.size() != core::INVITE_CODE_LENGTH) {
        // Not a four-character code: nothing of it goes into the cells, and nothing is joined.
        m_code.clear();
        m_awaitingConfirmation = false;
        setPhase(QStringLiteral("error"));
        return;
    }
    m_code = code;
    setPhase(QStringLiteral("idle"));
    // An external link only fills the cells and loads the preview, waiting for the user to
    // confirm; an internal one joins straight away.
    if (external()) {
        m_awaitingConfirmation = true;
        emit changed();
        loadPreview(code);
        return;
    }
    m_awaitingConfirmation = false;
    emit changed();
    join(QStringLiteral("auto"));
}

void JoinController::loadPreview(const QString &code)
{
    if (!m_services || !m_services->options().requests.preview) {
        return;
    }
    // The preview is applied only if m_previewCode and m_code still equal this code and no join is
    // in flight. Example: a preview for ABCD is running and the user edits to ABCE; edit clears
    // m_previewCode and the late result is dropped.
    m_previewCode = code;
    QPointer<JoinController> self(this);
    auto preview = m_services->options().requests.preview;
    startDetached(
        [](QPointer<JoinController> self, decltype(preview) preview, QString code) -> QCoro::Task<> {
            std::exception_ptr failure;
            std::optional<core::PairPreviewResult> found;
            try {
                found = co_await preview(code);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self || self->m_previewCode != code || self->m_code != code || self->m_inFlight) {
                co_return; // the cells changed meanwhile
            }
            if (failure) {
                // A failure with no business message is ignored and the phase stays as it was.
                const QString message = businessMessage(failure);
                if (!message.isEmpty()) {
                    self->setPhase(QStringLiteral("error"), message);
                }
                co_return;
            }
            self->m_inviterName = found->inviterDisplayName.value_or(QString()).trimmed();
            self->m_inviterAvatarId = found->inviterAvatarId.value_or(QString());
            emit self->changed();
        }(self, std::move(preview), code),
        ignoreFailure);
}

void JoinController::edit(const QString &text)
{
    const QString before = m_code;
    // The current code goes in as the previous value; if the result is unchanged, nothing resets
    // and no join starts.
    const QString code = core::inviteCodeFromInput(text, m_code);
    if (code == before) {
        return;
    }
    m_code = code;
    m_pasted = false;
    m_previewCode.clear();
    m_inviterName.clear();
    m_inviterAvatarId.clear();
    // Editing clears an error so the note goes back to a hint.
    if (m_phase == QLatin1String("error")) {
        m_phase = QStringLiteral("idle");
        m_errorText.clear();
    }
    emit changed();
    // A full-length code joins at once; join's own guards still apply for the limit and a join
    // already in flight.
    if (code.size() == core::INVITE_CODE_LENGTH) {
        join(QStringLiteral("auto"));
    }
}

void JoinController::submit()
{
    join(QStringLiteral("manual"));
}

void JoinController::back()
{
    if (m_services) {
        m_services->leave();
    }
}

void JoinController::setPhase(const QString &phase, const QString &errorText)
{
    m_phase = phase;
    // The error text is replaced on every call, so moving to a non-error phase clears it.
    m_errorText = errorText;
    emit changed();
}

void JoinController::join(const QString &method)
{
    const QString code = m_code.trimmed();
    // Each guard returns silently, leaving the phase and flags untouched.
    if (code.isEmpty() || m_inFlight || atLimit() || !m_services || !m_services->options().requests.join) {
        return;
    }
    m_inFlight = true;
    m_awaitingConfirmation = false;
    setPhase(QStringLiteral("joining"));
    // A route code marks the entry as deeplink even if the user edited the cells afterwards;
    // otherwise it is clipboard when pasted, else manual.
    const QString entry = !routeCode().isEmpty() ? QStringLiteral("deeplink")
        : m_pasted                               ? QStringLiteral("clipboard")
                                                 : QStringLiteral("manual");
    m_services->track(QStringLiteral("onboarding_join_submit"),
        {{QStringLiteral("invite_code"), code}, {QStringLiteral("method"), method}, {QStringLiteral("entry"), entry},
            {QStringLiteral("code_length"), int(code.size())}});
    QPointer<JoinController> self(this);
    const PairingRequests requests = m_services->options().requests;
    const qint64 startedAt = m_services->now();
    startDetached(
        [](QPointer<JoinController> self, PairingRequests requests, QString code, qint64 startedAt) -> QCoro::Task<> {
            QString inviter;
            // The preview is requested again inside the join only to carry the inviter's name into
            // the claim route.
            if (requests.preview) {
                try {
                    const core::PairPreviewResult preview = co_await requests.preview(code);
                    inviter = preview.inviterDisplayName.value_or(QString()).trimmed();
                } catch (...) {
                    // Only the claim screen's inviter name is lost.
                }
            }
            // Checked between the preview and the join, so no join is sent once the controller is
            // gone.
            if (!self) {
                co_return;
            }
            std::exception_ptr failure;
            std::optional<core::PairJoinResult> joined;
            try {
                joined = co_await requests.join(code);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self || !self->m_services) {
                co_return; // the screen closed meanwhile
            }
            OnboardingServices *svc = self->m_services;
            const double duration = double(svc->now() - startedAt);
            // Cleared before the outcome is handled, so canJoin can turn true again in both
            // branches.
            self->m_inFlight = false;
            if (failure) {
                QJsonObject props {{QStringLiteral("outcome"), QStringLiteral("fail")},
                    {QStringLiteral("invite_code"), code}, {QStringLiteral("duration_ms"), duration}};
                // Error props are inserted last, so a key they share with the base props replaces
                // that key's value.
                const QJsonObject errorProps = core::resolveErrorProps(failure);
                for (auto it = errorProps.begin(); it != errorProps.end(); ++it) {
                    props.insert(it.key(), it.value());
                }
                svc->track(QStringLiteral("onboarding_join_result"), props);
                // An empty failure text leads noteText to show the generic join error.
                self->setPhase(QStringLiteral("error"), failureText(failure, QString()));
                co_return;
            }
            svc->track(QStringLiteral("onboarding_join_result"),
                {{QStringLiteral("outcome"), QStringLiteral("success")}, {QStringLiteral("invite_code"), code},
                    {QStringLiteral("duration_ms"), duration},
                    {QStringLiteral("conversation_id"), orNull(joined->conversationId)},
                    {QStringLiteral("avatar_id"), orNull(joined->avatarId)}});
            if (requests.refreshSpaces) {
                startDetached(requests.refreshSpaces(), ignoreFailure);
            }
            // `g` is always present, even when empty; the other keys are added only when
            // non-empty. Example: conversationId "c 1", avatarId "7", no inviter, no spaceNo, nick
            // "Bo" give "/onboarding/claim?g=c%201&avatarId=7&nick=Bo".
            QString href
                = QStringLiteral("/onboarding/claim?g=") + encodeComponent(joined->conversationId.value_or(QString()));
            const auto add = [&href](const char *key, const QString &value) {
                if (!value.isEmpty()) {
                    href += QLatin1Char('&') + QLatin1String(key) + QLatin1Char('=') + encodeComponent(value);
                }
            };
            add("avatarId", joined->avatarId.value_or(QString()));
            add("inviter", inviter);
            add("a", joined->spaceNo.value_or(QString()));
            add("nick", joined->displayName.value_or(QString()));
            // The phase returns to idle before navigating, and the code stays in the cells.
            self->setPhase(QStringLiteral("idle"));
            if (svc->options().navigation.push) {
                svc->options().navigation.push(href);
            }
        }(self, requests, code, startedAt),
        ignoreFailure);
}

} // namespace kelo::onboarding
