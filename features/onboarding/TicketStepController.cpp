/*
 * Runs the boarding-ticket step of the invite wizard: it reads and writes the names, avatar pair,
 * side and ticket held by the InviteWizardController it is given, and reaches the outside only
 * through that wizard's OnboardingServices. A ticket comes either from issue(), which creates the
 * island, or from resume(), which takes over a pending one. Both then start a repeating poll whose
 * replies end in completion, a reset when the island is gone, or nothing. A generation counter,
 * bumped whenever polling starts or stops, lets late replies see they are stale. Each request runs
 * as a detached coroutine holding a QPointer, so a controller destroyed meanwhile is not touched.
 */
#include "features/onboarding/TicketStepController.h"

#include "chat/list/AvatarKeys.h"
#include "core/analytics/Analytics.h"
#include "features/onboarding/InviteWizardController.h"
#include "features/onboarding/OnboardingRules.h"
#include "features/onboarding/OnboardingServices.h"
#include "shell/Async.h"

#include <QDateTime>
#include <QJsonObject>
#include <stdexcept>

namespace kelo::onboarding {

namespace {

// Copies the failure's properties into the event's own; a key present in both takes the error's
// value, because insert overwrites.
QJsonObject withErrorProps(QJsonObject props, const std::exception_ptr &error)
{
    const QJsonObject errorProps = core::resolveErrorProps(error);
    for (auto it = errorProps.begin(); it != errorProps.end(); ++it) {
        props.insert(it.key(), it.value());
    }
    return props;
}

// Failure handler for detached tasks. It drops what reaches it, since each coroutine catches the
// failures it reports itself.
void ignoreTicketFailure(std::exception_ptr)
{
}

} // namespace

TicketStepController::TicketStepController(QObject *parent)
    : QObject(parent)
{
    // The poll timer is left repeating; pollOnce itself skips ticks while a request is out.
    connect(&m_pollTimer, &QTimer::timeout, this, &TicketStepController::pollOnce);
    // Single-shot, and start() restarts a running timer, so the copied flag clears copiedMs after
    // the latest copy.
    m_copiedTimer.setSingleShot(true);
    connect(&m_copiedTimer, &QTimer::timeout, this, [this] {
        m_copied = false;
        emit changed();
    });
}

TicketStepController::~TicketStepController() = default;

void TicketStepController::setWizard(InviteWizardController *wizard)
{
    if (m_wizard == wizard) {
        return;
    }
    if (m_wizard) {
        // Removes every connection from the old wizard to this controller, so its stateChanged no
        // longer reaches changed().
        disconnect(m_wizard, nullptr, this, nullptr);
    }
    m_wizard = wizard;
    if (m_wizard) {
        // Any wizard state change re-emits changed(), so every derived property here is read
        // again.
        connect(m_wizard, &InviteWizardController::stateChanged, this, &TicketStepController::changed);
    }
    emit wizardChanged();
    emit changed();
}

OnboardingServices *TicketStepController::services() const
{
    return m_wizard ? m_wizard->services() : nullptr;
}

bool TicketStepController::issued() const
{
    return m_wizard && m_wizard->hasTicket();
}

bool TicketStepController::canIssue() const
{
    // Blocks a second create while one is out, and any create once a ticket exists.
    return m_wizard && m_wizard->canNext() && !m_issuing && !issued();
}

bool TicketStepController::selfTooLong() const
{
    return m_wizard && nameTooLong(m_wizard->selfName());
}

bool TicketStepController::partnerTooLong() const
{
    return m_wizard && nameTooLong(m_wizard->partnerName());
}

QString TicketStepController::selfDisplay() const
{
    const QString name = m_wizard ? m_wizard->selfName().trimmed() : QString();
    // With no services, an empty name stays empty; only with services does the dictionary fallback
    // replace a blank name. partnerDisplay works the same way.
    if (!name.isEmpty() || !services()) {
        return name;
    }
    return services()->text(QStringLiteral("onboarding.ticketYouFallback"));
}

QString TicketStepController::partnerDisplay() const
{
    const QString name = m_wizard ? m_wizard->partnerName().trimmed() : QString();
    if (!name.isEmpty() || !services()) {
        return name;
    }
    return services()->text(QStringLiteral("onboarding.ticketTaFallback"));
}

QString TicketStepController::islandName() const
{
    if (!services()) {
        return {};
    }
    // The display names go in as {a} and {b}, so blank names already show their fallback texts
    // here.
    return services()->text(QStringLiteral("onboarding.islandName"),
        {{QStringLiteral("a"), selfDisplay()}, {QStringLiteral("b"), partnerDisplay()}});
}

QString TicketStepController::dateText() const
{
    if (!issued()) {
        return QStringLiteral("----.--.--");
    }
    // issued() guarantees a ticket for this dereference. A resumed ticket has an empty
    // establishedAt, which ticketDate turns into ----.--.--.
    return ticketDate(m_wizard->ticket()->establishedAt);
}

QString TicketStepController::code() const
{
    // Only the code's first four characters are shown, while copy and share use the full invite
    // code.
    return issued() ? m_wizard->ticket()->inviteCode.left(4) : QString();
}

QString TicketStepController::selfAvatarKey() const
{
    // An id that pairOf rejects falls back to the first entry of AVATAR_PAIRS, and a missing
    // wizard falls back to side A.
    const QString group = m_wizard && chat::pairOf(m_wizard->avatarGroupId()) ? m_wizard->avatarGroupId()
                                                                              : QString(chat::AVATAR_PAIRS.front().id);
    return chat::avatarKey(group, m_wizard ? m_wizard->mineSlot() : QStringLiteral("A"));
}

QString TicketStepController::partnerAvatarKey() const
{
    // Derived from the self key rather than from the wizard, so it follows the fallbacks above; no
    // partner key gives an empty string.
    return chat::partnerAvatarKey(selfAvatarKey()).value_or(QString());
}

QString TicketStepController::selfAvatarSource() const
{
    return chat::resolveAvatarSource(selfAvatarKey());
}

QString TicketStepController::partnerAvatarSource() const
{
    return chat::resolveAvatarSource(partnerAvatarKey());
}

// Every avatar pair becomes a map of id, cover and the two sides, for the picker.
QVariantList TicketStepController::pairs()
{
    QVariantList out;
    for (const chat::AvatarPair &pair : chat::AVATAR_PAIRS) {
        out.append(QVariantMap {{QStringLiteral("id"), QString(pair.id)}, {QStringLiteral("cover"), pair.cover()},
            {QStringLiteral("a"), pair.a()}, {QStringLiteral("b"), pair.b()}});
    }
    return out;
}

void TicketStepController::start()
{
    if (!m_wizard) {
        return;
    }
    // A ticket already held only needs its status polling started again.
    if (issued()) {
        startPolling();
        return;
    }
    // Resume is tried at most once per controller, however often start() runs.
    if (m_wizard->resumeExisting() && !m_resumeTried) {
        m_resumeTried = true;
        resume();
    }
}

void TicketStepController::resume()
{
    OnboardingServices *svc = services();
    if (!svc || !svc->options().requests.status) {
        return;
    }
    QPointer<TicketStepController> self(this);
    auto status = svc->options().requests.status;
    startDetached(
        [](QPointer<TicketStepController> self, decltype(status) status) -> QCoro::Task<> {
            // The selector is left default-constructed, naming no space or conversation.
            spaces::PairStatusSelector anyIsland;
            const std::optional<spaces::PairStatus> found = co_await status(anyIsland);
            // Stops when the controller or wizard is gone, nothing was found, or a ticket appeared
            // meanwhile, for example from issue().
            if (!self || !self->m_wizard || !found || self->issued()) {
                co_return;
            }
            // Only a PENDING island with a non-empty invite code is taken over.
            if (found->status != QLatin1String("PENDING") || !found->inviteCode || found->inviteCode->isEmpty()) {
                co_return;
            }
            const auto parsed = chat::parseAvatarKey(found->myAvatarId.value_or(QString()));
            InviteWizardController *wizard = self->m_wizard;
            // Set so that the next selectPair or claimSide that changes the avatars emits no
            // avatarsPop.
            self->m_skipNextPop = true;
            // An avatar id that does not parse falls back to group "1" and side A, the same values
            // reset() uses.
            wizard->setAvatarGroupId(parsed ? parsed->groupId : QStringLiteral("1"));
            wizard->setMineSlot(parsed ? parsed->side : QStringLiteral("A"));
            wizard->setSelfName(found->myNickname.value_or(QString()));
            // No partner name is taken from the status, so the field is cleared.
            wizard->setPartnerName(QString());
            wizard->setTicket(Ticket {found->spaceNo, *found->inviteCode, QString(), found->conversationId});
            emit self->issuedInstantly();
            wizard->issueVisual(QStringLiteral("instant"));
            if (OnboardingServices *svc = self->services()) {
                svc->track(QStringLiteral("onboarding_pair_status_poll"),
                    {{QStringLiteral("pair_status"), QStringLiteral("PENDING")},
                        {QStringLiteral("invite_code"), *found->inviteCode}});
            }
            self->startPolling();
        }(self, std::move(status)),
        ignoreTicketFailure);
}

void TicketStepController::issue()
{
    OnboardingServices *svc = services();
    if (!canIssue() || !svc || !svc->options().requests.create) {
        return;
    }
    emit scrollToTop();
    setIssuing(true);
    spaces::PairCreateInput input;
    input.selfNickname = m_wizard->selfName().trimmed();
    input.partnerNickname = m_wizard->partnerName().trimmed();
    input.avatarId = selfAvatarKey();
    const QString avatarId = selfAvatarKey();
    // The avatar key, the partner length and the start time are captured before the await, for the
    // analytics event.
    const int partnerLength = int(m_wizard->partnerName().trimmed().size());
    const qint64 startedAt = svc->now();
    QPointer<TicketStepController> self(this);
    auto create = svc->options().requests.create;
    startDetached(
        [](QPointer<TicketStepController> self, decltype(create) create, spaces::PairCreateInput input,
            QString avatarId, int partnerLength, qint64 startedAt) -> QCoro::Task<> {
            std::exception_ptr failure;
            std::optional<core::PairCreateResult> created;
            try {
                created = co_await create(std::move(input));
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self || !self->m_wizard || !self->services()) {
                co_return; // the step closed meanwhile
            }
            OnboardingServices *svc = self->services();
            // Both ends use svc->now(), so an injected clock decides the reported duration.
            const double duration = double(svc->now() - startedAt);
            if (failure) {
                svc->track(QStringLiteral("onboarding_pair_create"),
                    withErrorProps(
                        {{QStringLiteral("outcome"), QStringLiteral("fail")}, {QStringLiteral("avatar_id"), avatarId},
                            {QStringLiteral("duration_ms"), duration}},
                        failure));
                self->setIssuing(false);
                // The service's business message wins; any other failure shows the dictionary's
                // issue-failed text.
                QString message = businessMessage(failure);
                if (message.isEmpty()) {
                    message = svc->text(QStringLiteral("onboarding.issueFailed"));
                }
                if (svc->options().alert) {
                    svc->options().alert(message);
                }
                co_return;
            }
            // Without an establishedAt from the service, the current time is written as a UTC ISO
            // string, so the ticket still gets a date.
            const QString establishedAt = created->establishedAt && !created->establishedAt->isEmpty()
                ? *created->establishedAt
                : QDateTime::fromMSecsSinceEpoch(svc->now()).toUTC().toString(Qt::ISODateWithMs);
            if (svc->options().requests.refreshSpaces) {
                // The list refresh runs detached and its failure is ignored; the ticket appears
                // without waiting for it.
                startDetached(svc->options().requests.refreshSpaces(), ignoreTicketFailure);
            }
            // The new island counts from now on.
            if (svc->options().invalidateGroupCount) {
                svc->options().invalidateGroupCount();
            }
            svc->track(QStringLiteral("onboarding_pair_create"),
                {{QStringLiteral("outcome"), QStringLiteral("success")}, {QStringLiteral("space_no"), created->spaceNo},
                    {QStringLiteral("invite_code"), created->inviteCode},
                    {QStringLiteral("pair_status"), created->status}, {QStringLiteral("avatar_id"), avatarId},
                    {QStringLiteral("partner_name_len"), partnerLength}, {QStringLiteral("duration_ms"), duration}});
            // The ticket is set before issuing clears, so canIssue never turns true in between.
            self->m_wizard->setTicket(
                Ticket {created->spaceNo, created->inviteCode, establishedAt, created->conversationId});
            self->setIssuing(false);
            emit self->issuedFresh();
            self->m_wizard->issueVisual(QStringLiteral("morph"));
            self->startPolling();
        }(self, std::move(create), std::move(input), avatarId, partnerLength, startedAt),
        ignoreTicketFailure);
}

void TicketStepController::startPolling()
{
    // Bumping the generation makes replies from earlier polls ignore themselves, and clearing the
    // in-flight flag lets the first tick send.
    ++m_ticketGeneration;
    m_pollInFlight = false;
    // With no services, the interval is 3000 ms, the same as the Options default.
    m_pollTimer.start(services() ? services()->options().pollIntervalMs : 3000);
    emit changed();
}

void TicketStepController::stopPolling()
{
    // The bump also strands any reply already on its way, so a stopped step is not reset or
    // completed by it.
    ++m_ticketGeneration;
    m_pollTimer.stop();
    m_pollInFlight = false;
    emit changed();
}

void TicketStepController::pollOnce()
{
    OnboardingServices *svc = services();
    // A tick does nothing while a request is out, after completion, or without a ticket, so a slow
    // reply never overlaps the next request.
    if (!issued() || m_pollInFlight || m_completed || !svc || !svc->options().requests.status) {
        return;
    }
    m_pollInFlight = true;
    // Copied, so a later setTicket cannot change what this request asks about.
    const Ticket ticket = *m_wizard->ticket();
    spaces::PairStatusSelector selector;
    selector.spaceNo = ticket.spaceNo;
    selector.conversationId = ticket.conversationId;
    QPointer<TicketStepController> self(this);
    auto status = svc->options().requests.status;
    startDetached(
        [](QPointer<TicketStepController> self, decltype(status) status, spaces::PairStatusSelector selector,
            quint64 generation, QString inviteCode) -> QCoro::Task<> {
            std::optional<spaces::PairStatus> found;
            try {
                found = co_await status(std::move(selector));
            } catch (...) {
                // A failed request frees the slot only for the same generation; a newer poll's
                // flag is left alone.
                if (self && self->m_ticketGeneration == generation) {
                    self->m_pollInFlight = false;
                }
                co_return; // the next tick tries again
            }
            if (!self || self->m_ticketGeneration != generation) {
                co_return; // the step closed or the ticket changed
            }
            self->m_pollInFlight = false;
            if (!found) {
                // No status at all means the island no longer exists, so the ticket, names and
                // avatars go back to blank.
                self->reset(); // the island is gone
                co_return;
            }
            // A COMPLETED status without a conversation id is not acted on, so polling continues.
            if (found->status == QLatin1String("COMPLETED") && found->conversationId
                && !found->conversationId->isEmpty()) {
                if (OnboardingServices *svc = self->services()) {
                    svc->track(QStringLiteral("onboarding_pair_completed"),
                        {{QStringLiteral("conversation_id"), *found->conversationId},
                            {QStringLiteral("pair_status"), QStringLiteral("COMPLETED")},
                            {QStringLiteral("invite_code"),
                                inviteCode.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(inviteCode)}});
                }
                self->complete(*found->conversationId);
            }
        }(self, std::move(status), std::move(selector), m_ticketGeneration, ticket.inviteCode),
        ignoreTicketFailure);
}

void TicketStepController::complete(const QString &conversationId)
{
    // Completion runs once, even if two replies report it.
    if (m_completed) {
        return;
    }
    m_completed = true;
    stopPolling();
    OnboardingServices *svc = services();
    if (!svc) {
        return;
    }
    const auto &o = svc->options();
    if (o.requests.refreshSpaces) {
        startDetached(o.requests.refreshSpaces(), ignoreTicketFailure);
    }
    if (o.invalidateGroupCount) {
        o.invalidateGroupCount();
    }
    if (o.navigation.resetStackToList) {
        // For example, conversation id c1 gives the target "/?g=c1".
        o.navigation.resetStackToList(QStringLiteral("/?g=") + conversationId);
    }
}

void TicketStepController::regenerate()
{
    OnboardingServices *svc = services();
    if (!issued() || m_cancelling || !svc) {
        return;
    }
    // Without a confirm dialog, the cancel runs straight away.
    if (!svc->options().confirm) {
        cancelConfirmed();
        return;
    }
    QPointer<TicketStepController> self(this);
    svc->options().confirm({svc->text(QStringLiteral("onboarding.tearConfirmTitle")),
        svc->text(QStringLiteral("onboarding.tearConfirmBody")), svc->text(QStringLiteral("onboarding.tearConfirmNo")),
        svc->text(QStringLiteral("onboarding.tearConfirmYes")), [self] {
            // The callback holds a QPointer, so a dialog answered after the controller is gone
            // does nothing.
            if (self) {
                self->cancelConfirmed();
            }
        }});
}

void TicketStepController::cancelConfirmed()
{
    OnboardingServices *svc = services();
    if (!issued() || m_cancelling || !svc || !svc->options().requests.cancel) {
        return;
    }
    // m_cancelling blocks regenerate and a second cancel until the request ends, whether it
    // succeeds or fails.
    m_cancelling = true;
    const QString spaceNo = m_wizard->ticket()->spaceNo;
    QPointer<TicketStepController> self(this);
    auto cancel = svc->options().requests.cancel;
    auto refresh = svc->options().requests.refreshSpaces;
    startDetached(
        [](QPointer<TicketStepController> self, decltype(cancel) cancel, decltype(refresh) refresh,
            QString spaceNo) -> QCoro::Task<> {
            std::exception_ptr failure;
            try {
                // An empty space number is thrown as a failure, so it takes the same alert path as
                // a failed request.
                if (spaceNo.isEmpty()) {
                    throw std::runtime_error("no island to cancel");
                }
                co_await cancel(spaceNo);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self || !self->services()) {
                co_return;
            }
            OnboardingServices *svc = self->services();
            if (failure) {
                self->m_cancelling = false;
                svc->track(QStringLiteral("onboarding_pair_restart"),
                    withErrorProps({{QStringLiteral("outcome"), QStringLiteral("fail")}}, failure));
                if (svc->options().alert) {
                    svc->options().alert(svc->text(QStringLiteral("onboarding.tearFailed")));
                }
                co_return;
            }
            svc->track(
                QStringLiteral("onboarding_pair_restart"), {{QStringLiteral("outcome"), QStringLiteral("success")}});
            // The cancelled island no longer counts.
            if (svc->options().invalidateGroupCount) {
                svc->options().invalidateGroupCount();
            }
            // Unlike after issuing, the refresh is awaited here, with its failure ignored, so
            // reset runs only after it ends.
            if (refresh) {
                try {
                    co_await refresh();
                } catch (...) {
                }
            }
            // Checked again because the controller may be destroyed during the refresh.
            if (!self) {
                co_return;
            }
            self->m_cancelling = false;
            self->reset();
        }(self, std::move(cancel), std::move(refresh), spaceNo),
        ignoreTicketFailure);
}

void TicketStepController::reset()
{
    stopPolling();
    if (m_wizard) {
        // Restores the blank wizard: no ticket, empty names, pair "1" and side A.
        m_wizard->setTicket(std::nullopt);
        m_wizard->setSelfName(QString());
        m_wizard->setPartnerName(QString());
        m_wizard->setAvatarGroupId(QStringLiteral("1"));
        m_wizard->setMineSlot(QStringLiteral("A"));
    }
    m_issuing = false;
    m_copied = false;
    m_copiedTimer.stop();
    // Set so that the next avatar pick after the reset is not animated.
    m_skipNextPop = true;
    emit resetToBlank();
    emit changed();
}

void TicketStepController::copy()
{
    OnboardingServices *svc = services();
    if (!issued() || !svc) {
        return;
    }
    const QString inviteCode = m_wizard->ticket()->inviteCode;
    // An unset copyText counts as success; only an explicit false skips the event and the copied
    // state.
    if (svc->options().copyText && !svc->options().copyText(inviteCode)) {
        return;
    }
    svc->track(QStringLiteral("onboarding_invite_copy"), {{QStringLiteral("invite_code"), inviteCode}});
    m_copied = true;
    m_copiedTimer.start(svc->options().copiedMs);
    emit changed();
}

void TicketStepController::share()
{
    OnboardingServices *svc = services();
    if (!issued() || !svc) {
        return;
    }
    const QString inviteCode = m_wizard->ticket()->inviteCode;
    const QString outcome
        = svc->options().shareInvite ? svc->options().shareInvite(inviteCode) : QStringLiteral("fail");
    // For example, "dismissed" is tracked as cancel, "fail" stays fail, and any other name counts
    // as success. No shareInvite at all is a fail.
    const QString analyticsOutcome = outcome == QLatin1String("fail")
        ? QStringLiteral("fail")
        : (outcome == QLatin1String("dismissed") ? QStringLiteral("cancel") : QStringLiteral("success"));
    svc->track(QStringLiteral("onboarding_invite_share"),
        {{QStringLiteral("outcome"), analyticsOutcome}, {QStringLiteral("share_result"), outcome},
            {QStringLiteral("channel"), QStringLiteral("wechat")}, {QStringLiteral("invite_code"), inviteCode}});
}

void TicketStepController::goChat()
{
    OnboardingServices *svc = services();
    // The ticket's conversation id is optional; without it there is no chat to open.
    if (!issued() || !svc || !m_wizard->ticket()->conversationId) {
        return;
    }
    const QString conversationId = *m_wizard->ticket()->conversationId;
    stopPolling();
    const auto &o = svc->options();
    if (o.invalidateGroupCount) {
        o.invalidateGroupCount();
    }
    // The stack is reset to the list first and the chat pushed onto it, so going back from the
    // chat lands on the list.
    if (o.navigation.resetStackToList) {
        o.navigation.resetStackToList(QStringLiteral("/"));
    }
    if (o.navigation.push) {
        o.navigation.push(QStringLiteral("/chat/group/") + conversationId);
    }
}

void TicketStepController::selectPair(const QString &groupId)
{
    // Refused once a ticket exists, for the group already chosen, or for an id that pairOf
    // rejects. A new pair always starts on side A.
    if (!m_wizard || issued() || m_wizard->avatarGroupId() == groupId || !chat::pairOf(groupId)) {
        return;
    }
    m_wizard->setAvatarGroupId(groupId);
    m_wizard->setMineSlot(QStringLiteral("A"));
    if (m_skipNextPop) {
        m_skipNextPop = false;
    } else {
        emit avatarsPop();
    }
}

void TicketStepController::claimSide(const QString &slot)
{
    if (!m_wizard || issued()) {
        return;
    }
    // The claim is tracked even when the side stays the same, but avatarsPop is considered only on
    // a real change.
    const bool changedSlot = m_wizard->mineSlot() != slot;
    m_wizard->setMineSlot(slot);
    if (OnboardingServices *svc = services()) {
        svc->track(QStringLiteral("onboarding_avatar_claim"), {{QStringLiteral("avatar_id"), selfAvatarKey()}});
    }
    if (changedSlot) {
        if (m_skipNextPop) {
            m_skipNextPop = false;
        } else {
            emit avatarsPop();
        }
    }
}

void TicketStepController::fieldLeft(const QString &field)
{
    if (!m_wizard || !services()) {
        return;
    }
    // Any field name other than "self" reads the partner's name.
    const QString name = field == QLatin1String("self") ? m_wizard->selfName() : m_wizard->partnerName();
    services()->track(QStringLiteral("onboarding_nickname_input"),
        {{QStringLiteral("field"), field}, {QStringLiteral("length"), int(name.trimmed().size())}});
}

void TicketStepController::setIssuing(bool issuing)
{
    // Emits only on a real change, so repeated calls cause no extra refresh.
    if (m_issuing != issuing) {
        m_issuing = issuing;
        emit changed();
    }
}

} // namespace kelo::onboarding
