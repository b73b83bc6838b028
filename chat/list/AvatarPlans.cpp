/*
 * Decides what the chat avatars draw, as plain data, from avatar values and an optional costume
 * test. resolveCostumeAvatar chooses between a costume saved on this device and the server's
 * value. chatAvatarPlan tries costume, then agent mascot or picture, then initial. groupAvatarPlan
 * takes self as the first USER member and the partner as the second USER member or the pending
 * value. It builds a two-half composite when either value is not a preset key and both halves can
 * be drawn, else the pair cover, else the default mascot.
 */
#include "chat/list/AvatarPlans.h"

#include "chat/list/AvatarKeys.h"
#include "chat/ui/KitRules.h"

namespace kelo::chat {

namespace {

bool costume(const IsCostumeValue &isCostumeValue, const QString &value)
{
    // With no costume test given, no value counts as a costume.
    return isCostumeValue && !value.isEmpty() && isCostumeValue(value);
}

QString present(const std::optional<QString> &value)
{
    // An absent value and an empty one are treated the same.
    return value.value_or(QString());
}

// A value is drawable in a half when it is a costume or resolves to a picture.
std::optional<AvatarHalf> halfOf(const QString &value, const IsCostumeValue &isCostumeValue)
{
    // Costumes are tested first, because a costume text is neither an address nor a key.
    if (costume(isCostumeValue, value)) {
        return AvatarHalf {true, value};
    }
    const QString picture = resolveAvatarSource(value);
    if (picture.isEmpty()) {
        return std::nullopt;
    }
    return AvatarHalf {false, picture};
}

} // namespace

std::optional<QString> resolveCostumeAvatar(
    const std::optional<CostumeEntry> &entry, const std::optional<QString> &serverAvatar)
{
    // An empty server avatar counts as no server avatar.
    const bool hasServer = serverAvatar && !serverAvatar->isEmpty();
    if (!entry) {
        return hasServer ? serverAvatar : std::nullopt;
    }
    if (!hasServer) {
        return entry->v;
    }
    // The server now shows the saved value.
    if (*serverAvatar == entry->v) {
        return serverAvatar;
    }
    // The server still shows what it showed at save time, so the saved value is newer. For
    // example, base "preset:3-1", v a costume and server "preset:3-1" gives v.
    if (entry->base && *serverAvatar == *entry->base) {
        return entry->v;
    }
    // The server has changed since the save, so its value wins.
    return serverAvatar;
}

ChatAvatarPlan chatAvatarPlan(const QString &kind, const QString &name, const QString &source, const QString &avatar,
    const IsCostumeValue &isCostumeValue)
{
    using Mode = ChatAvatarPlan::Mode;
    const bool user = kind == u"user";
    // The costume test comes before the kind check, so it applies to users and agents alike.
    if (costume(isCostumeValue, avatar)) {
        return {Mode::Costume, user, avatar, {}, {}};
    }
    if (!user) {
        if (const auto variant = agentMascotVariant(avatar)) {
            return {Mode::Mascot, false, *variant, {}, {}};
        }
        if (isPictureAddress(avatar)) {
            return {Mode::AgentPicture, false, avatar, {}, {}};
        }
        // An agent value that is neither a variant nor an address gets the pink mascot.
        return {Mode::Mascot, false, QStringLiteral("pink"), {}, {}};
    }
    // A blank name gives no initial, and then with no source the result is a plain circle.
    const QString initial = name.trimmed().isEmpty() ? QString() : ui::avatarInitial(name);
    if (source.isEmpty() && initial.isEmpty()) {
        return {Mode::Plain, true, {}, {}, {}};
    }
    return {Mode::Initial, true, {}, source, initial};
}

GroupAvatarPlan groupAvatarPlan(const QList<core::ImParticipantItem> &members,
    const std::optional<CostumeEntry> &selfCostumeEntry, const std::optional<QString> &pendingPartnerAvatar,
    const IsCostumeValue &isCostumeValue)
{
    QList<const core::ImParticipantItem *> users;
    for (const core::ImParticipantItem &member : members) {
        if (member.participantType == u"USER") {
            users.append(&member);
        }
    }
    // The first USER member is treated as self, and only self's value can be replaced by the saved
    // costume.
    const std::optional<QString> firstAvatar = users.isEmpty() ? std::nullopt : users.at(0)->avatar;
    const QString selfValue = present(resolveCostumeAvatar(selfCostumeEntry, firstAvatar));
    QString partnerValue = users.size() > 1 ? present(users.at(1)->avatar) : QString();
    if (partnerValue.isEmpty()) {
        partnerValue = present(pendingPartnerAvatar);
    }

    // Empty values count as compatible with presets, so two keys, or a key and a blank, go to the
    // cover.
    const auto notPreset = [](const QString &value) { return !value.isEmpty() && !parseAvatarKey(value); };
    if (notPreset(selfValue) || notPreset(partnerValue)) {
        const auto self = halfOf(selfValue, isCostumeValue);
        const auto partner = halfOf(partnerValue, isCostumeValue);
        // If either half cannot be drawn, the composite is dropped and the cover is tried.
        if (self && partner) {
            return {GroupAvatarPlan::Mode::Composite, *self, *partner, {}};
        }
    }
    const QString cover = coverForMembers(members);
    if (!cover.isEmpty()) {
        return {GroupAvatarPlan::Mode::Cover, {}, {}, cover};
    }
    // The default plan is the mascot tile.
    return {};
}

} // namespace kelo::chat
