/*
 * Keeps the invite wizard's current step, slide direction and shared form state, and derives the
 * progress bar's lit segments. show() is the one place a step is entered: it records the display
 * time, tracks the view and emits the step, lit and state signals. next() and back() take the
 * neighbouring step from the onboarding order; back() from the first step leaves through the
 * services instead. The ticket step lights the whole bar either at once or after a delay through a
 * single-shot timer. Clearing the ticket cancels that timer and unlights the bar.
 */
#include "features/onboarding/InviteWizardController.h"

#include "features/onboarding/OnboardingRules.h"
#include "features/onboarding/OnboardingServices.h"

#include <QVariantMap>

namespace kelo::onboarding {

InviteWizardController::InviteWizardController(QObject *parent)
    : QObject(parent)
{
    // Single-shot, so each issueVisual start lights the bar once at most.
    m_litTimer.setSingleShot(true);
    connect(&m_litTimer, &QTimer::timeout, this, [this] { setAllLit(true); });
}

void InviteWizardController::setServices(OnboardingServices *services)
{
    if (m_services == services) {
        return;
    }
    m_services = services;
    emit servicesChanged();
}

void InviteWizardController::setInitialStep(const QString &step)
{
    // Any value other than "ticket" becomes "value_intro", and the current step moves with it, so
    // this is meant to be set before start(). Example: "" and then "foo" both map to value_intro,
    // and the second call changes nothing.
    const QString initial = step == QLatin1String("ticket") ? step : QStringLiteral("value_intro");
    if (m_initialStep == initial) {
        return;
    }
    m_initialStep = initial;
    m_step = initial;
    emit stepChanged();
    emit litChanged();
}

int InviteWizardController::stepIndex() const
{
    return onboardingStepIndex(m_step);
}

void InviteWizardController::setSelfName(const QString &name)
{
    if (m_selfName != name) {
        m_selfName = name;
        emit stateChanged();
    }
}

void InviteWizardController::setPartnerName(const QString &name)
{
    if (m_partnerName != name) {
        m_partnerName = name;
        emit stateChanged();
    }
}

void InviteWizardController::setAvatarGroupId(const QString &id)
{
    if (m_avatarGroupId != id) {
        m_avatarGroupId = id;
        emit stateChanged();
    }
}

void InviteWizardController::setMineSlot(const QString &slot)
{
    // Any value other than "B" is stored as "A".
    const QString value = slot == QLatin1String("B") ? slot : QStringLiteral("A");
    if (m_mineSlot != value) {
        m_mineSlot = value;
        emit stateChanged();
    }
}

void InviteWizardController::setTicket(std::optional<Ticket> ticket)
{
    if (m_ticket == ticket) {
        return;
    }
    m_ticket = std::move(ticket);
    // Clearing the ticket stops a pending delay so the bar cannot light up later, and unlights it.
    // Setting a ticket does not light anything; issueVisual does.
    if (!m_ticket) {
        m_litTimer.stop();
        setAllLit(false);
    }
    emit stateChanged();
}

bool InviteWizardController::canNext() const
{
    return canAdvance(m_step, {m_selfName, m_partnerName});
}

int InviteWizardController::litCount() const
{
    return litSegments(stepIndex(), m_allLit);
}

bool InviteWizardController::backHidden() const
{
    // Back is hidden only on the ticket step and only once a ticket exists.
    return m_step == QLatin1String("ticket") && m_ticket.has_value();
}

QString InviteWizardController::gradient() const
{
    return m_step == QLatin1String("ticket") ? QStringLiteral("violet-strong") : QStringLiteral("violet-top");
}

void InviteWizardController::start()
{
    show(m_step, m_direction);
}

void InviteWizardController::next()
{
    if (m_services) {
        m_services->track(QStringLiteral("onboarding_step_next"),
            {{QStringLiteral("step"), m_step}, {QStringLiteral("step_index"), stepIndex()},
                {QStringLiteral("duration_ms"), double(m_services->now() - m_shownAt)}});
    }
    m_direction = 1;
    // On the last step there is no following step: the step stays where it is, direction is now 1,
    // and stepChanged is still emitted.
    if (const auto following = nextOnboardingStep(m_step)) {
        show(*following, 1);
    } else {
        emit stepChanged();
    }
}

void InviteWizardController::back()
{
    const int index = stepIndex();
    // From index 0 or below the wizard is left and the step is not changed.
    if (index <= 0) {
        if (m_services) {
            m_services->leave();
        }
        return;
    }
    // Direction -1 makes the step slide in from the other side.
    show(onboardingOrder().at(index - 1), -1);
}

void InviteWizardController::issueVisual(const QString &kind)
{
    // Stopping first lets a newer call replace a pending one.
    m_litTimer.stop();
    if (kind == QLatin1String("instant")) {
        setAllLit(true);
        return;
    }
    // Without services the delay falls back to 600 ms.
    m_litTimer.start(m_services ? m_services->options().litDelayMs : 600);
}

QVariant InviteWizardController::ticketForQml() const
{
    if (!m_ticket) {
        return {};
    }
    // conversationId becomes a null QVariant when the ticket has none.
    return QVariantMap {{QStringLiteral("spaceNo"), m_ticket->spaceNo},
        {QStringLiteral("inviteCode"), m_ticket->inviteCode},
        {QStringLiteral("establishedAt"), m_ticket->establishedAt},
        {QStringLiteral("conversationId"),
            m_ticket->conversationId ? QVariant(*m_ticket->conversationId) : QVariant()}};
}

void InviteWizardController::show(const QString &step, int direction)
{
    // The step is stored before tracking, so stepIndex() in the event reports the new step.
    m_step = step;
    m_direction = direction;
    if (m_services) {
        m_shownAt = m_services->now();
        m_services->track(QStringLiteral("onboarding_step_show"),
            {{QStringLiteral("step"), step}, {QStringLiteral("step_index"), stepIndex()}});
    }
    emit stepChanged();
    emit litChanged();
    emit stateChanged();
}

void InviteWizardController::setAllLit(bool lit)
{
    if (m_allLit != lit) {
        m_allLit = lit;
        emit litChanged();
    }
}

} // namespace kelo::onboarding
