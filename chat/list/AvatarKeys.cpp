/*
 * Builds and parses the preset avatar keys ("<group>-<1|2>", prefix optional) and turns avatar
 * values into picture sources. withoutPrefix strips one leading prefix, so each pattern accepts a
 * value with or without it. parseAvatarKey allows one or two digits, while resolveAvatarSource
 * allows only 1 to 10, so "07-1" parses but resolves to no picture. Pair lookups search the fixed
 * AVATAR_PAIRS table by exact id text.
 */
#include "chat/list/AvatarKeys.h"

#include "assets/AssetPaths.h"

#include <QRegularExpression>
#include <QUrl>

namespace kelo::chat {

namespace {

// The side number passed to assets::avatarSource for a pair's cover; the halves pass 1 and 2.
constexpr int kCoverSide = 0;

QString withoutPrefix(const QString &value)
{
    // Only one prefix is removed, so "preset:preset:7-1" keeps the second one and matches no
    // pattern.
    return value.startsWith(PRESET_AVATAR_PREFIX) ? value.mid(PRESET_AVATAR_PREFIX.size()) : value;
}

} // namespace

QString AvatarPair::cover() const
{
    return assets::avatarSource(number, kCoverSide);
}

QString AvatarPair::a() const
{
    return assets::avatarSource(number, 1);
}

QString AvatarPair::b() const
{
    return assets::avatarSource(number, 2);
}

QString avatarKey(const QString &groupId, const QString &side)
{
    // Only an exact "A" gives "-1": ("7", "A") gives "preset:7-1", while ("7", "a") gives
    // "preset:7-2".
    return PRESET_AVATAR_PREFIX + groupId + (side == u"A" ? QStringLiteral("-1") : QStringLiteral("-2"));
}

std::optional<ParsedAvatarKey> parseAvatarKey(const QString &value)
{
    static const QRegularExpression keyPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,2})-([12])")));
    if (value.isEmpty()) {
        return std::nullopt;
    }
    const QRegularExpressionMatch match = keyPattern.match(withoutPrefix(value));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // For example, "preset:07-2" gives group "07" and side "B", with the leading zero kept.
    return ParsedAvatarKey {match.captured(1), match.captured(2) == u"1" ? QStringLiteral("A") : QStringLiteral("B")};
}

std::optional<QString> partnerAvatarKey(const QString &value)
{
    const auto parsed = parseAvatarKey(value);
    if (!parsed) {
        return std::nullopt;
    }
    // For example, "3-1" gives "preset:3-2".
    return avatarKey(parsed->groupId, parsed->side == u"A" ? QStringLiteral("B") : QStringLiteral("A"));
}

const AvatarPair *pairOf(const QString &id)
{
    for (const AvatarPair &pair : AVATAR_PAIRS) {
        // Ids are compared as text, so "07" finds no pair even though "07-1" parses.
        if (pair.id == id) {
            return &pair;
        }
    }
    return nullptr;
}

QString coverSource(const QString &groupId)
{
    const AvatarPair *pair = pairOf(groupId);
    return pair != nullptr ? pair->cover() : QString();
}

QString coverForMembers(const QList<core::ImParticipantItem> &members)
{
    for (const core::ImParticipantItem &member : members) {
        // Members whose type is not exactly "USER" are skipped, and a member with no avatar is
        // read as an empty value, which fails to parse.
        if (member.participantType != u"USER") {
            continue;
        }
        if (const auto parsed = parseAvatarKey(member.avatar.value_or(QString()))) {
            return coverSource(parsed->groupId);
        }
    }
    return {};
}

bool isPictureAddress(const QString &value)
{
    if (value.isEmpty()) {
        return false;
    }
    // StrictMode makes a malformed address invalid, and the lowercased scheme lets "HTTPS" count.
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString resolveAvatarSource(const QString &value)
{
    static const QRegularExpression halfPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(10|[1-9])-([12])")));
    if (value.isEmpty()) {
        return {};
    }
    if (isPictureAddress(value)) {
        return value;
    }
    const QRegularExpressionMatch match = halfPattern.match(withoutPrefix(value));
    if (!match.hasMatch()) {
        return {};
    }
    // For example, "preset:10-2" asks for number 10, side 2.
    return assets::avatarSource(match.captured(1).toInt(), match.captured(2).toInt());
}

std::optional<QString> agentMascotVariant(const QString &value)
{
    static const QRegularExpression variantPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("octopus-(pink|brown|yellow)")));
    // The pattern needs the full "octopus-" text, so an empty value gives nothing.
    const QRegularExpressionMatch match = variantPattern.match(withoutPrefix(value));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1);
}

} // namespace kelo::chat
