#pragma once

#include "core/records/ConversationRecords.h"

#include <QLatin1String>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// Avatar values and the preset avatar pairs.
//
// A participant's `avatar` is one of: a preset key ("preset:7-1", one half of a preset pair), an
// agent variant ("octopus-pink", with or without the prefix), a costume value (a JSON object text
// of type "octo") or a picture address (http or https). Everything here is pure and never fails:
// an unreadable value simply has no picture.
namespace kelo::chat {

inline constexpr QLatin1String PRESET_AVATAR_PREFIX("preset:");

// One preset pair: the cover shows half A on the left and half B on the right.
struct AvatarPair {
    QLatin1String id; // "1" to "10"
    int number;

    QString cover() const;
    QString a() const; // side A, key "<id>-1"
    QString b() const; // side B, key "<id>-2"
};

inline constexpr std::array<AvatarPair, 10> AVATAR_PAIRS {{
    {QLatin1String("1"), 1},
    {QLatin1String("2"), 2},
    {QLatin1String("3"), 3},
    {QLatin1String("4"), 4},
    {QLatin1String("5"), 5},
    {QLatin1String("6"), 6},
    {QLatin1String("7"), 7},
    {QLatin1String("8"), 8},
    {QLatin1String("9"), 9},
    {QLatin1String("10"), 10},
}};

struct ParsedAvatarKey {
    QString groupId; // one or two digits, as written (may have a leading zero)
    QString side; // "A" or "B"

    bool operator==(const ParsedAvatarKey &) const = default;
};

// "preset:" + group id + "-1" for side "A", "-2" for any other side.
QString avatarKey(const QString &groupId, const QString &side);
// The key with or without the prefix: one or two ASCII digits, a hyphen, 1 or 2, nothing else.
std::optional<ParsedAvatarKey> parseAvatarKey(const QString &value);
// The other half of the same pair, always with the prefix; nothing when the value does not parse.
std::optional<QString> partnerAvatarKey(const QString &value);
// The pair with exactly this id, or nullptr.
const AvatarPair *pairOf(const QString &id);
// The pair's cover picture; empty when there is no such pair.
QString coverSource(const QString &groupId);
// The cover of the first USER member (in list order) whose avatar parses as a preset key; empty
// when none parses or that pair does not exist (later members are not tried).
QString coverForMembers(const QList<core::ImParticipantItem> &members);
// True for an http or https address with a host.
bool isPictureAddress(const QString &value);
// The picture of an avatar value: the address itself for a picture address; the half picture for a
// key (prefix optional) that is exactly 1..10 (no leading zero), a hyphen and 1 or 2; else empty.
QString resolveAvatarSource(const QString &value);
// "pink", "brown" or "yellow" for "octopus-<colour>" (prefix optional); nothing otherwise.
std::optional<QString> agentMascotVariant(const QString &value);

} // namespace kelo::chat
