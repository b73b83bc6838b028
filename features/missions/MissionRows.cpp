/*
 * Turns one island's group entry and its missions record into the maps the Missions tab binds to.
 * islandPage collects the member avatars, the partner's name and the totals. It sends each mission
 * through row, which picks the mission's title, subtitle and icon and the action leading to the
 * island's chat or invite screen. Missions are split into open and done lists by isMissionOpen.
 * shellNumber formats the progress, target, reward and total counts on the page.
 */
#include "features/missions/MissionRows.h"

#include "core/ServiceContract.h"
#include "core/i18n/I18n.h"
#include "messaging/ConversationHelpers.h"
#include "messaging/shells/MissionRules.h"

#include <QUrl>
#include <QVariantList>
#include <cmath>

namespace kelo::features {

QString shellNumber(double value)
{
    // NaN and infinities give "0" instead of text such as "nan" or "inf".
    if (!std::isfinite(value)) {
        return QStringLiteral("0");
    }
    // Whole values go through qint64 to drop the ".0", so 12.0 gives "12". Other values use six
    // significant digits, so 2.5 gives "2.5" and 1.234567 gives "1.23457".
    return value == std::floor(value) ? QString::number(static_cast<qint64>(value)) : QString::number(value, 'g', 6);
}

namespace {

QVariantMap row(const core::MissionItem &m, bool waiting, const QString &partnerName, const QString &conversationId,
    const i18n::I18n &i18n)
{
    // Decides both the default subtitle and the icon pair. One-time missions get the users icon in
    // honey; the rest get the message icon in violet.
    const bool once = m.periodKey == QLatin1String(messaging::MISSION_ONCE);
    // progress and target fill the daily subtitle's placeholders; progress 1 and target 2 give "1"
    // and "2".
    const QVariantMap counts {
        {QStringLiteral("progress"), shellNumber(m.progress)}, {QStringLiteral("target"), shellNumber(m.target)}};
    QString title = m.title;
    QString subtitle
        = once ? i18n.t(QStringLiteral("missions.subOnce")) : i18n.t(QStringLiteral("missions.subDaily"), counts);
    bool actionable = false;
    // Only these two codes can carry an action. Any other mission keeps its own title and the
    // subtitle chosen above.
    if (m.code == QLatin1String(messaging::MISSION_DAILY_MUTUAL)) {
        title = partnerName.isEmpty()
            ? i18n.t(QStringLiteral("missions.dailyMutualTitle"))
            : i18n.t(QStringLiteral("missions.dailyMutualTitleNamed"), {{QStringLiteral("name"), partnerName}});
        subtitle = i18n.t(QStringLiteral("missions.subDaily"), counts);
        actionable = true;
    } else if (m.code == QLatin1String(messaging::MISSION_PAIR_SUCCESS)) {
        title = i18n.t(QStringLiteral("missions.pairSuccessTitle"));
        subtitle
            = i18n.t(waiting ? QStringLiteral("missions.subPairWaiting") : QStringLiteral("missions.subPairActive"));
        actionable = true;
    }
    const bool open = messaging::isMissionOpen(m);
    QString action;
    QString href;
    // Percent-encoding keeps the id a single path segment, so "a/b" becomes "a%2Fb".
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(conversationId));
    // An action needs an open mission, one of the two codes above and a conversation to go to.
    // Otherwise action, actionLabel and href stay empty.
    if (open && actionable && !conversationId.isEmpty()) {
        // While the island is waiting, the action invites from the group page. Otherwise it opens
        // the group chat.
        action = waiting ? QStringLiteral("invite") : QStringLiteral("chat");
        href = waiting ? QStringLiteral("/group/") + id : QStringLiteral("/chat/group/") + id;
    }
    // Every row carries doneText, whether open or done. A mission that paid out elsewhere gets the
    // claimed-elsewhere text instead of the reward line.
    return {{QStringLiteral("code"), m.code}, {QStringLiteral("title"), title}, {QStringLiteral("subtitle"), subtitle},
        {QStringLiteral("reward"), shellNumber(m.reward)},
        {QStringLiteral("icon"), once ? QStringLiteral("users") : QStringLiteral("message-circle")},
        {QStringLiteral("iconTone"), once ? QStringLiteral("honey") : QStringLiteral("violet")},
        {QStringLiteral("action"), action},
        {QStringLiteral("actionLabel"),
            action.isEmpty() ? QString()
                             : i18n.t(action == QLatin1String("invite") ? QStringLiteral("missions.ctaInvite")
                                                                        : QStringLiteral("missions.ctaChat"))},
        {QStringLiteral("href"), href},
        {QStringLiteral("doneText"),
            messaging::isMissionElsewhere(m) ? i18n.t(QStringLiteral("missions.claimedElsewhere"))
                                             : i18n.t(QStringLiteral("missions.rewardReceived"),
                                                 {{QStringLiteral("reward"), shellNumber(m.reward)}})}};
}

} // namespace

QVariantMap islandPage(const IslandPageInput &input, const i18n::I18n &i18n)
{
    const core::GroupSummary &g = input.group;
    const bool waiting = messaging::isWaitingIsland(g);
    const QList<core::ImParticipantItem> users = messaging::userMembers(g);
    // The partner is the second user member. With fewer than two users, or no display name, the
    // name is empty, which selects the unnamed daily title.
    const QString partnerName = users.size() >= 2 ? users[1].displayName.value_or(QString()).trimmed() : QString();
    QVariantList members;
    QString agentAvatar;
    // Every participant, agents included, goes into members. When several participants are agents,
    // the last one's avatar is kept.
    for (const core::ImParticipantItem &p : g.members.value_or(QList<core::ImParticipantItem> {})) {
        members.append(QVariantMap {{QStringLiteral("participantType"), p.participantType},
            {QStringLiteral("avatar"), p.avatar.value_or(QString())}});
        if (p.participantType == QLatin1String(core::PARTICIPANT_TYPE_AI_AGENT)) {
            agentAvatar = p.avatar.value_or(QString());
        }
    }
    QVariantList open;
    QVariantList done;
    double todayEarned = 0;
    double streak = 0;
    double grabs = 0;
    int badge = 0;
    // Without a missions record the lists stay empty and the totals read "0", so hasMissions is
    // false.
    if (input.missions) {
        // Within each list, rows keep the order of the record's missions.
        for (const core::MissionItem &m : input.missions->missions) {
            (messaging::isMissionOpen(m) ? open : done).append(row(m, waiting, partnerName, g.conversationId, i18n));
        }
        todayEarned = input.missions->todayEarned;
        streak = input.missions->streakDays;
        grabs = messaging::upForGrabs(*input.missions);
        badge = messaging::availableCount(*input.missions);
    }
    return {{QStringLiteral("spaceNo"), g.spaceNo.value_or(QString())},
        {QStringLiteral("conversationId"), g.conversationId}, {QStringLiteral("title"), g.displayName},
        {QStringLiteral("waiting"), waiting}, {QStringLiteral("partnerName"), partnerName},
        {QStringLiteral("todayEarned"), shellNumber(todayEarned)}, {QStringLiteral("upForGrabs"), shellNumber(grabs)},
        {QStringLiteral("streakDays"),
            i18n.t(QStringLiteral("missions.streakDaysValue"), {{QStringLiteral("days"), shellNumber(streak)}})},
        {QStringLiteral("badge"), badge}, {QStringLiteral("members"), members},
        {QStringLiteral("agentAvatar"), agentAvatar}, {QStringLiteral("open"), open}, {QStringLiteral("done"), done},
        {QStringLiteral("hasMissions"), !open.isEmpty() || !done.isEmpty()}};
}

} // namespace kelo::features
