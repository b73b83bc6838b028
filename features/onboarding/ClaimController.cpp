/*
 * Runs the claim screen reached after a join. Route params fill the nickname, avatar and inviter
 * pill, and enter() saves an edited nickname before opening the island's group chat. setParams
 * seeds m_nickname from `nick` and setNickname keeps the same length cut. start() tracks the
 * screen once services are set. enter() raises m_entering, which also turns canEnter false, then
 * runs a detached coroutine over the injected pairing requests. That coroutine rechecks a QPointer
 * after every await because the controller or its services may be gone, and clears m_entering
 * before it navigates.
 */
#include "features/onboarding/ClaimController.h"

#include "chat/list/AvatarKeys.h"
#include "features/onboarding/OnboardingRules.h"
#include "features/onboarding/OnboardingServices.h"
#include "frame/RouteTable.h"
#include "shell/Async.h"

#include <QJsonObject>

namespace kelo::onboarding {

namespace {
// Sink for startDetached failures: exceptions escaping the detached tasks end here and are
// dropped.
void ignoreClaimFailure(std::exception_ptr)
{
}
} // namespace

ClaimController::ClaimController(QObject *parent)
    : QObject(parent)
{
}

void ClaimController::setServices(OnboardingServices *services)
{
    // nicknameChanged is emitted too because pillText reads its strings through the services and
    // is notified by that signal.
    if (m_services != services) {
        m_services = services;
        emit servicesChanged();
        emit nicknameChanged();
    }
}

void ClaimController::setParams(const QVariantMap &params)
{
    // Equal maps return early, so setting the same route again does not overwrite a nickname the
    // user has already edited.
    if (m_params == params) {
        return;
    }
    m_params = params;
    // Any different map resets the nickname from `nick`, discarding edits; a longer `nick` keeps
    // only its first KELO_NICKNAME_MAX UTF-16 code units.
    m_nickname = param("nick").left(KELO_NICKNAME_MAX);
    emit paramsChanged();
    emit nicknameChanged();
    emit changed();
}

QString ClaimController::param(const char *name) const
{
    return frame::firstParam(m_params, QString::fromLatin1(name));
}

void ClaimController::setNickname(const QString &nickname)
{
    const QString cut = nickname.left(KELO_NICKNAME_MAX);
    // If the stored name is already at the limit and one more character is typed, the cut equals
    // m_nickname: the state stays the same and only the bound field is refreshed.
    if (cut == m_nickname) {
        if (cut != nickname) {
            emit nicknameChanged(); // the field shows the cut text again
        }
        return;
    }
    m_nickname = cut;
    emit nicknameChanged();
    // Tracked at most once per controller, and only for a name that is not blank after trimming.
    // Without services the flag stays false, so a later edit can still be tracked. text_length
    // counts the trimmed name.
    if (!m_typedTracked && !cut.trimmed().isEmpty() && m_services) {
        m_typedTracked = true;
        m_services->track(QStringLiteral("onboarding_claim_nickname_input"),
            {{QStringLiteral("text_length"), int(cut.trimmed().size())}});
    }
}

QString ClaimController::avatarSource() const
{
    return chat::resolveAvatarSource(param("avatarId"));
}

QString ClaimController::pillText() const
{
    if (!m_services) {
        return {};
    }
    // With no inviter the plain pill is used. Otherwise the island name is built from the inviter
    // and the trimmed nickname, or the "you" string when that is blank. Example: inviter " Ana "
    // and nickname "" give a="Ana", b=the claimYou text.
    const QString inviter = param("inviter").trimmed();
    if (inviter.isEmpty()) {
        return m_services->text(QStringLiteral("onboarding.claimJoinedPill"));
    }
    const QString me = m_nickname.trimmed().isEmpty() ? m_services->text(QStringLiteral("onboarding.claimYou"))
                                                      : m_nickname.trimmed();
    const QString island = m_services->text(
        QStringLiteral("onboarding.islandName"), {{QStringLiteral("a"), inviter}, {QStringLiteral("b"), me}});
    return m_services->text(QStringLiteral("onboarding.claimJoinedPillNamed"), {{QStringLiteral("island"), island}});
}

bool ClaimController::canEnter() const
{
    // An empty `g` leaves no chat route to push, so entering is refused.
    return !param("g").isEmpty() && !m_entering;
}

void ClaimController::start()
{
    // Without services this returns before m_started is set, so a call made after services arrive
    // still tracks the show.
    if (m_started || !m_services) {
        return;
    }
    m_started = true;
    const QString avatarId = param("avatarId");
    m_services->track(QStringLiteral("onboarding_claim_show"),
        {{QStringLiteral("conversation_id"), param("g")},
            {QStringLiteral("avatar_id"), avatarId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(avatarId)},
            {QStringLiteral("has_avatar"), !avatarSource().isEmpty()},
            {QStringLiteral("has_inviter_name"), !param("inviter").trimmed().isEmpty()}});
}

void ClaimController::enter()
{
    // canEnter does not look at services, so both are checked here.
    if (!canEnter() || !m_services) {
        return;
    }
    // Raised before any async work, so a second tap returns at canEnter.
    m_entering = true;
    emit changed();
    const QString conversationId = param("g");
    const QString spaceNo = param("a");
    const QString nickname = m_nickname.trimmed();
    m_services->track(QStringLiteral("onboarding_claim_enter_click"),
        {{QStringLiteral("conversation_id"), conversationId}, {QStringLiteral("has_nickname"), !nickname.isEmpty()},
            {QStringLiteral("has_avatar"), !param("avatarId").isEmpty()}});
    // The coroutine lambda captures nothing; its parameters are copied into the coroutine frame,
    // so the work survives this call and reaches the controller only through the QPointer.
    QPointer<ClaimController> self(this);
    const PairingRequests requests = m_services->options().requests;
    const qint64 startedAt = m_services->now();
    startDetached(
        [](QPointer<ClaimController> self, PairingRequests requests, QString conversationId, QString spaceNo,
            QString nickname, qint64 startedAt) -> QCoro::Task<> {
            bool persisted = false;
            // The nickname is saved only with a non-blank name, a space number and the request. A
            // failure leaves persisted false and the flow goes on.
            if (!nickname.isEmpty() && !spaceNo.isEmpty() && requests.updateMyNickname) {
                try {
                    co_await requests.updateMyNickname(spaceNo, nickname);
                    persisted = true;
                    if (requests.refreshSpaces) {
                        // The space refresh is started and not awaited.
                        startDetached(requests.refreshSpaces(), ignoreClaimFailure);
                    }
                } catch (...) {
                    // The island opens anyway with the name the inviter gave.
                }
            }
            if (!self || !self->m_services) {
                co_return;
            }
            OnboardingServices *svc = self->m_services;
            // The outcome is "success" even when the nickname was not saved; nickname_persisted
            // tells the two apart. duration_ms includes the nickname request.
            svc->track(QStringLiteral("onboarding_claim_result"),
                {{QStringLiteral("outcome"), QStringLiteral("success")},
                    {QStringLiteral("conversation_id"), conversationId},
                    {QStringLiteral("nickname_persisted"), persisted},
                    {QStringLiteral("duration_ms"), double(svc->now() - startedAt)}});
            // The group count is refreshed and awaited when possible, otherwise only invalidated.
            // After the await the pointer and services are checked again and re-read.
            if (svc->options().refreshGroupCount) {
                try {
                    co_await svc->options().refreshGroupCount();
                } catch (...) {
                    // The guard fetches the count again when it needs it.
                }
                if (!self || !self->m_services) {
                    co_return;
                }
                svc = self->m_services;
            } else if (svc->options().invalidateGroupCount) {
                svc->options().invalidateGroupCount();
            }
            self->m_entering = false;
            emit self->changed();
            const auto &o = svc->options();
            // The stack is reset to "/" first and the chat pushed afterwards, so the group chat
            // lands on top of that root route.
            if (o.navigation.resetStackToList) {
                o.navigation.resetStackToList(QStringLiteral("/"));
            }
            if (o.navigation.push) {
                o.navigation.push(QStringLiteral("/chat/group/") + conversationId);
            }
        }(self, requests, conversationId, spaceNo, nickname, startedAt),
        ignoreClaimFailure);
}

} // namespace kelo::onboarding
