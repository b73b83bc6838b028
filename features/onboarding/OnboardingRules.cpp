/*
 * Fixed onboarding rules as plain functions over a static step list and the header's constants.
 * They cover the step order and each step's successor, the ticket step's name check, the lit
 * progress segments, the ticket's date text and the island limit.
 */
#include "features/onboarding/OnboardingRules.h"

namespace kelo::onboarding {

const QStringList &onboardingOrder()
{
    static const QStringList order {QStringLiteral("value_intro"), QStringLiteral("ticket")};
    return order;
}

std::optional<QString> nextOnboardingStep(const QString &step)
{
    const int index = onboardingStepIndex(step);
    // For example, "ticket" has index 1, and 1 + 1 = 2 is not below the list size of 2, so it has
    // no next step. An unknown step has index -1 and also gives nothing.
    if (index < 0 || index + 1 >= onboardingOrder().size()) {
        return std::nullopt;
    }
    return onboardingOrder().at(index + 1);
}

int onboardingStepIndex(const QString &step)
{
    return int(onboardingOrder().indexOf(step));
}

bool nameTooLong(const QString &name)
{
    return name.size() > KELO_NICKNAME_MAX;
}

bool canAdvance(const QString &step, const NamesState &state)
{
    if (step != QLatin1String("ticket")) {
        return true;
    }
    // A name of nine spaces fails both ways: it is empty after trimming and too long untrimmed.
    return !state.selfName.trimmed().isEmpty() && !state.partnerName.trimmed().isEmpty() && !nameTooLong(state.selfName)
        && !nameTooLong(state.partnerName);
}

int litSegments(int stepIndex, bool allLit)
{
    if (allLit) {
        return KELO_WIZARD_SEGMENTS;
    }
    // For example, index 1 lights 2 of 3 segments, an unknown step's -1 lights 0, and any index
    // past the end is capped at 3.
    return qBound(0, stepIndex + 1, KELO_WIZARD_SEGMENTS);
}

QString ticketDate(const QString &establishedAt)
{
    // The millisecond ISO form is tried first, then plain ISO. A blank or free-form string fails
    // both and gets the dashes.
    QDateTime at = QDateTime::fromString(establishedAt.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid()) {
        at = QDateTime::fromString(establishedAt.trimmed(), Qt::ISODate);
    }
    if (!at.isValid()) {
        return QStringLiteral("----.--.--");
    }
    return at.toLocalTime().toString(QStringLiteral("yyyy.MM.dd"));
}

bool atIslandLimit(std::optional<int> groupCount)
{
    // For example, a count of 3 is at the limit and 2 is not; an unknown count reads as 0, so it
    // never blocks.
    return groupCount.value_or(0) >= MAX_ISLANDS;
}

} // namespace kelo::onboarding
