#pragma once

#include "core/schema/Schema.h"

#include <QList>
#include <QString>
#include <optional>

// Sign-in answers and the islands ("spaces") of the signed-in user.
namespace kelo::core {

// The enumeration with the single value "LOGIN_COMPLETED".
extern const schema::Schema<QString> authLoginStatusSchema;

// One person of an island.
struct Person {
    std::optional<QString> personNo;
    std::optional<QString> nickname;
    std::optional<QString> avatarId;
    bool claimed = false; // a real account has taken this person
};
extern const schema::Schema<Person> personSchema;

// The island's octopus.
struct AgentSummary {
    std::optional<QString> name;
    std::optional<QString> avatar; // a costume value or an avatar value
};
extern const schema::Schema<AgentSummary> agentSummarySchema;

struct SpaceConversationSummary {
    QString conversationId;
    std::optional<QString> title;
    std::optional<double> unreadCount;
    std::optional<QString> lastMessagePreview;
    std::optional<QString> lastMessageAt;
};
extern const schema::Schema<SpaceConversationSummary> spaceConversationSummarySchema;

// One island of the signed-in user.
struct SpaceCard {
    QString spaceNo;
    QString status; // "PENDING" or "MATCHED" in practice; other values pass through
    std::optional<QString> inviteCode;
    Person myPerson;
    QList<Person> partners;
    std::optional<SpaceConversationSummary> group; // the island's group conversation
    std::optional<SpaceConversationSummary> directAi; // the user's private chat with the octopus
    std::optional<AgentSummary> agent;
};
extern const schema::Schema<SpaceCard> spaceCardSchema;

// The body of a successful code verification or token renewal.
struct AuthLoginResponse {
    QString status; // "LOGIN_COMPLETED"
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    std::optional<QList<SpaceCard>> spaces;
};
extern const schema::Schema<AuthLoginResponse> authLoginResponseSchema;

struct UserProfile {
    QString userId;
    std::optional<QString> accountNo;
    std::optional<QString> nickname;
    std::optional<QString> avatar;
    std::optional<QString> profileRole;
};
extern const schema::Schema<UserProfile> userProfileSchema;

} // namespace kelo::core
