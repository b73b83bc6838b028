/*
 * Exposes the avatar rules to QML as a singleton, converting QVariant and QJSValue arguments into
 * the plain C++ calls and turning the results into maps and mode names. Small helpers unwrap
 * QJSValue so JS strings, arrays and objects read like native variants. Costume behaviour comes
 * from Options: a costume test and a saved-entry lookup. Without them no value is a costume and no
 * entry exists. notifyCostumesChanged bumps a revision number, and the costume lookups take it as
 * an argument they ignore, so QML calls that pass it are evaluated again when it changes.
 */
#include "chat/list/AvatarRules.h"

#include "chat/list/AvatarKeys.h"
#include "chat/ui/ProvidedSingleton.h"

#include <QJSValue>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

namespace kelo::chat {

namespace {

std::optional<QString> textOf(const QVariant &value)
{
    // JS values are unwrapped once and read again as an ordinary variant.
    if (value.typeId() == qMetaTypeId<QJSValue>()) {
        return textOf(value.value<QJSValue>().toVariant());
    }
    // Only a real string counts, so a number, null or undefined gives nothing rather than text.
    if (!value.isValid() || value.isNull() || value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

QVariantList listOf(const QVariant &value)
{
    if (value.typeId() == qMetaTypeId<QJSValue>()) {
        // A JS array arrives as a QJSValue, and it is converted before toList so it is not read as
        // an empty list.
        return value.value<QJSValue>().toVariant().toList();
    }
    return value.toList();
}

QVariantMap mapOf(const QVariant &value)
{
    if (value.typeId() == qMetaTypeId<QJSValue>()) {
        return value.value<QJSValue>().toVariant().toMap();
    }
    return value.toMap();
}

QVariantMap halfToMap(const AvatarHalf &half)
{
    return {{QStringLiteral("costume"), half.costume}, {QStringLiteral("value"), half.value}};
}

QString chatModeName(ChatAvatarPlan::Mode mode)
{
    // Plain is handled after the switch, so any value outside the listed cases also gives "plain".
    switch (mode) {
    case ChatAvatarPlan::Mode::Costume:
        return QStringLiteral("costume");
    case ChatAvatarPlan::Mode::Mascot:
        return QStringLiteral("mascot");
    case ChatAvatarPlan::Mode::AgentPicture:
        return QStringLiteral("agentPicture");
    case ChatAvatarPlan::Mode::Initial:
        return QStringLiteral("initial");
    case ChatAvatarPlan::Mode::Plain:
        break;
    }
    return QStringLiteral("plain");
}

QString groupModeName(GroupAvatarPlan::Mode mode)
{
    switch (mode) {
    case GroupAvatarPlan::Mode::Composite:
        return QStringLiteral("composite");
    case GroupAvatarPlan::Mode::Cover:
        return QStringLiteral("cover");
    case GroupAvatarPlan::Mode::Mascot:
        break;
    }
    return QStringLiteral("mascot");
}

} // namespace

AvatarRules::AvatarRules(QObject *parent)
    : QObject(parent)
{
}

AvatarRules::AvatarRules(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

AvatarRules *AvatarRules::create(QQmlEngine *qmlEngine, QJSEngine *engine)
{
    return ui::providedOrOwned<AvatarRules>(qmlEngine, engine);
}

QString AvatarRules::presetAvatarPrefix() const
{
    return PRESET_AVATAR_PREFIX;
}

QString AvatarRules::avatarKey(const QString &groupId, const QString &side)
{
    return chat::avatarKey(groupId, side);
}

QVariant AvatarRules::parseAvatarKey(const QString &value)
{
    const auto parsed = chat::parseAvatarKey(value);
    if (!parsed) {
        return {};
    }
    // An invalid QVariant is returned when the value does not parse.
    return QVariantMap {{QStringLiteral("groupId"), parsed->groupId}, {QStringLiteral("side"), parsed->side}};
}

QVariant AvatarRules::partnerAvatarKey(const QString &value)
{
    const auto key = chat::partnerAvatarKey(value);
    return key ? QVariant(*key) : QVariant();
}

QVariant AvatarRules::pairOf(const QString &id)
{
    const AvatarPair *pair = chat::pairOf(id);
    if (pair == nullptr) {
        return {};
    }
    // The QLatin1String id is converted to QString so it can be stored in the map.
    return QVariantMap {{QStringLiteral("id"), QString(pair->id)}, {QStringLiteral("cover"), pair->cover()},
        {QStringLiteral("a"), pair->a()}, {QStringLiteral("b"), pair->b()}};
}

QString AvatarRules::coverSource(const QString &groupId)
{
    return chat::coverSource(groupId);
}

QString AvatarRules::coverForMembers(const QVariant &members)
{
    return chat::coverForMembers(membersFrom(members));
}

QString AvatarRules::resolveAvatarSource(const QString &value)
{
    return chat::resolveAvatarSource(value);
}

QVariant AvatarRules::agentMascotVariant(const QString &value)
{
    const auto variant = chat::agentMascotVariant(value);
    return variant ? QVariant(*variant) : QVariant();
}

bool AvatarRules::isCostumeValue(const QString &value) const
{
    // This is the same rule as in the plans: no test, or an empty value, means not a costume.
    return m_options.isCostumeValue && !value.isEmpty() && m_options.isCostumeValue(value);
}

QString AvatarRules::avatarPictureSource(const QString &value) const
{
    if (isCostumeValue(value)) {
        // The costume text is percent-encoded so it stays a single segment of the image path.
        return QStringLiteral("image://octo/o/") + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return chat::resolveAvatarSource(value);
}

QVariantMap AvatarRules::chatAvatarPlan(
    const QString &kind, const QString &name, const QString &source, const QVariant &avatar) const
{
    const ChatAvatarPlan plan
        = chat::chatAvatarPlan(kind, name, source, textOf(avatar).value_or(QString()), m_options.isCostumeValue);
    return {{QStringLiteral("mode"), chatModeName(plan.mode)}, {QStringLiteral("circle"), plan.circle},
        {QStringLiteral("value"), plan.value}, {QStringLiteral("source"), plan.source},
        {QStringLiteral("initial"), plan.initial}};
}

QVariantMap AvatarRules::groupAvatarPlan(
    const QVariant &members, const QVariant &selfCostumeEntry, const QVariant &pendingPartnerAvatar) const
{
    std::optional<CostumeEntry> entry;
    const QVariantMap entryMap = mapOf(selfCostumeEntry);
    // An entry exists only for a non-empty string `v`, and a missing or non-string `base` stays
    // empty.
    if (const auto v = textOf(entryMap.value(QStringLiteral("v"))); v && !v->isEmpty()) {
        entry = CostumeEntry {*v, textOf(entryMap.value(QStringLiteral("base")))};
    }
    const GroupAvatarPlan plan
        = chat::groupAvatarPlan(membersFrom(members), entry, textOf(pendingPartnerAvatar), m_options.isCostumeValue);
    return {{QStringLiteral("mode"), groupModeName(plan.mode)}, {QStringLiteral("self"), halfToMap(plan.self)},
        {QStringLiteral("partner"), halfToMap(plan.partner)}, {QStringLiteral("cover"), plan.cover}};
}

void AvatarRules::notifyCostumesChanged()
{
    // Each call raises the revision by one, and the signal makes bindings that pass it call the
    // lookups again.
    ++m_costumeRevision;
    emit costumeRevisionChanged();
}

std::optional<CostumeEntry> AvatarRules::entryFor(const QString &spaceNo, const QString &target) const
{
    // An empty space number never reaches the lookup.
    if (!m_options.costumeEntry || spaceNo.isEmpty()) {
        return std::nullopt;
    }
    return m_options.costumeEntry(spaceNo, target);
}

QVariant AvatarRules::costumeEntry(const QString &spaceNo, const QString &target, int /*revision*/) const
{
    const auto entry = entryFor(spaceNo, target);
    if (!entry) {
        return {};
    }
    return QVariantMap {
        {QStringLiteral("v"), entry->v}, {QStringLiteral("base"), entry->base ? QVariant(*entry->base) : QVariant()}};
}

QVariant AvatarRules::costumeAvatar(
    const QString &spaceNo, const QString &target, const QVariant &serverAvatar, int /*revision*/) const
{
    // With no saved entry this returns the server's value, or nothing when that value is empty.
    const auto shown = resolveCostumeAvatar(entryFor(spaceNo, target), textOf(serverAvatar));
    return shown ? QVariant(*shown) : QVariant();
}

QList<core::ImParticipantItem> AvatarRules::membersFrom(const QVariant &members)
{
    QList<core::ImParticipantItem> out;
    for (const QVariant &item : listOf(members)) {
        const QVariantMap map = mapOf(item);
        // Items that are not maps, and empty maps, are dropped.
        if (map.isEmpty()) {
            continue;
        }
        core::ImParticipantItem member;
        // A missing id or type becomes an empty string, so such a member never counts as a USER.
        member.participantId = textOf(map.value(QStringLiteral("participantId"))).value_or(QString());
        member.participantType = textOf(map.value(QStringLiteral("participantType"))).value_or(QString());
        member.displayName = textOf(map.value(QStringLiteral("displayName")));
        member.avatar = textOf(map.value(QStringLiteral("avatar")));
        out.append(member);
    }
    return out;
}

} // namespace kelo::chat
