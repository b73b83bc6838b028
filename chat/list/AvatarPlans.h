#pragma once

#include "core/records/ConversationRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the chat-level avatars draw for a given value, decided without a window so that every
// fallback can be checked. The QML components only paint the plan.
namespace kelo::chat {

// Tells whether a text is a costume value the program can draw. Until the costume system is
// wired in there is none, and costume values fall back like any other unreadable text.
using IsCostumeValue = std::function<bool(const QString &)>;

// A costume saved on this device, until the service shows it: `v` the value saved, `base` what
// the service showed for that role when it was saved.
struct CostumeEntry {
    QString v;
    std::optional<QString> base;
};

// What to show for a role: the server's avatar unless a local save is newer than what the server
// shows.
std::optional<QString> resolveCostumeAvatar(
    const std::optional<CostumeEntry> &entry, const std::optional<QString> &serverAvatar);

// One participant (`Avatar` of kind "user" or "ai").
struct ChatAvatarPlan {
    enum class Mode {
        Costume, // the dressed octopus (`value`) on a tile
        Mascot, // the mascot picture `value` ("pink", "brown", "yellow") on the rounded tile
        AgentPicture, // the picture `value` on the rounded tile, cover scaling
        Initial, // the kit avatar: `source` when given, else `initial`
        Plain, // a plain violet circle
    };
    Mode mode = Mode::Plain;
    bool circle = true; // false: the rounded strawberry tile with the violet border
    QString value;
    QString source;
    QString initial;
};
ChatAvatarPlan chatAvatarPlan(const QString &kind, const QString &name, const QString &source, const QString &avatar,
    const IsCostumeValue &isCostumeValue);

// One half of a composite island picture.
struct AvatarHalf {
    bool costume = false; // `value` is a costume value; otherwise a picture address or resource
    QString value;

    bool operator==(const AvatarHalf &) const = default;
};

// An island's picture from its two people (`GroupAvatar`).
struct GroupAvatarPlan {
    enum class Mode {
        Composite, // self on the left half, partner on the right half
        Cover, // the preset pair's joint cover
        Mascot, // the pink mascot tile
    };
    Mode mode = Mode::Mascot;
    AvatarHalf self;
    AvatarHalf partner;
    QString cover;
};
GroupAvatarPlan groupAvatarPlan(const QList<core::ImParticipantItem> &members,
    const std::optional<CostumeEntry> &selfCostumeEntry, const std::optional<QString> &pendingPartnerAvatar,
    const IsCostumeValue &isCostumeValue);

} // namespace kelo::chat
