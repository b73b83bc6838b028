#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The onboarding's fixed rules: the wizard's steps, when a step may advance, the progress bar and
// the ticket's texts derived from the wizard state.
namespace kelo::onboarding {

// The most islands one user may be on at once.
inline constexpr int MAX_ISLANDS = 3;
// The wizard's progress bar has one segment more than it has steps.
inline constexpr int KELO_WIZARD_SEGMENTS = 3;
// The longest name, in characters, for either person on the ticket and on the claim screen.
inline constexpr int KELO_NICKNAME_MAX = 8;

// "value_intro", "ticket": the wizard's steps in order.
const QStringList &onboardingOrder();
// The step after `step`; nothing when it is unknown or the last.
std::optional<QString> nextOnboardingStep(const QString &step);
// The step's index, -1 when unknown.
int onboardingStepIndex(const QString &step);

// The names the ticket step edits.
struct NamesState {
    QString selfName;
    QString partnerName;
};
// For "ticket": both names non-empty after trimming and each at most KELO_NICKNAME_MAX long
// (counted untrimmed). Every other step may advance.
bool canAdvance(const QString &step, const NamesState &state);
// A name past KELO_NICKNAME_MAX characters, counted untrimmed.
bool nameTooLong(const QString &name);

// Lit progress segments: the step index plus one, or all of them while `allLit`.
int litSegments(int stepIndex, bool allLit);

// The ticket's "established" date: year.month.day in local time with two-digit month and day;
// "----.--.--" when the text is not an ISO date-time.
QString ticketDate(const QString &establishedAt);

// Whether a count of islands reaches the limit (an unknown count counts as 0).
bool atIslandLimit(std::optional<int> groupCount);

} // namespace kelo::onboarding
