/*
 * Declares the JSON schemas for sign-in answers, islands, persons and user profiles from the
 * schema combinators. Each required or optional entry binds a JSON key to a struct member with a
 * value schema. Schemas that nest others name them through ref. These are namespace-scope objects
 * in one file, so they initialise top to bottom, and each schema is defined after those it names.
 */
#include "core/records/AuthRecords.h"

namespace kelo::core {

using namespace schema;

// Accepts only "LOGIN_COMPLETED".
const Schema<QString> authLoginStatusSchema = oneOf({QStringLiteral("LOGIN_COMPLETED")});

// Only claimed must be present; the names and the avatar may be missing.
const Schema<Person> personSchema = record<Person>( //
    optional("personNo", &Person::personNo, text()), optional("nickname", &Person::nickname, text()),
    optional("avatarId", &Person::avatarId, text()), required("claimed", &Person::claimed, boolean()));

const Schema<AgentSummary> agentSummarySchema = record<AgentSummary>( //
    optional("name", &AgentSummary::name, text()), optional("avatar", &AgentSummary::avatar, text()));

// unreadCount is read with number(), so it arrives as a double.
const Schema<SpaceConversationSummary> spaceConversationSummarySchema
    = record<SpaceConversationSummary>(required("conversationId", &SpaceConversationSummary::conversationId, text()),
        optional("title", &SpaceConversationSummary::title, text()),
        optional("unreadCount", &SpaceConversationSummary::unreadCount, number()),
        optional("lastMessagePreview", &SpaceConversationSummary::lastMessagePreview, text()),
        optional("lastMessageAt", &SpaceConversationSummary::lastMessageAt, text()));

// partners must be present but may be an empty list. group and directAi share one summary schema.
const Schema<SpaceCard> spaceCardSchema = record<SpaceCard>(required("spaceNo", &SpaceCard::spaceNo, text()),
    required("status", &SpaceCard::status, text()), optional("inviteCode", &SpaceCard::inviteCode, text()),
    required("myPerson", &SpaceCard::myPerson, ref(personSchema)),
    required("partners", &SpaceCard::partners, listOf(ref(personSchema))),
    optional("group", &SpaceCard::group, ref(spaceConversationSummarySchema)),
    optional("directAi", &SpaceCard::directAi, ref(spaceConversationSummarySchema)),
    optional("agent", &SpaceCard::agent, ref(agentSummarySchema)));

// A response without tokens or spaces still parses as long as status holds the one accepted value.
const Schema<AuthLoginResponse> authLoginResponseSchema
    = record<AuthLoginResponse>(required("status", &AuthLoginResponse::status, ref(authLoginStatusSchema)),
        optional("accessToken", &AuthLoginResponse::accessToken, text()),
        optional("refreshToken", &AuthLoginResponse::refreshToken, text()),
        optional("spaces", &AuthLoginResponse::spaces, listOf(ref(spaceCardSchema))));

// Only userId is required.
const Schema<UserProfile> userProfileSchema = record<UserProfile>(required("userId", &UserProfile::userId, text()),
    optional("accountNo", &UserProfile::accountNo, text()), optional("nickname", &UserProfile::nickname, text()),
    optional("avatar", &UserProfile::avatar, text()), optional("profileRole", &UserProfile::profileRole, text()));

} // namespace kelo::core
