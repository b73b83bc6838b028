/*
 * Declares the record types for conversation data from the messaging service, each paired with an
 * extern schema constant that converts between the struct and JSON. A plain QString or number
 * member is one every record carries, while a std::optional member may be absent and must be
 * tested before use. DisplayNameResult and InviteJoinResult each back two schemas, so a change to
 * either struct reaches both of its schemas.
 */
#pragma once

#include "core/schema/Schema.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Conversations, participants, the realtime outbox event, invitations and links.
namespace kelo::core {

// One participant of a conversation.
struct ImParticipantItem {
    QString participantId;
    QString participantType; // "USER", "AI_AGENT", ...
    // role, displayName, personNo and avatar may each be missing; only the identifier and type
    // above are plain members.
    std::optional<QString> role;
    std::optional<QString> displayName;
    std::optional<QString> personNo;
    std::optional<QString> avatar;
};
extern const schema::Schema<ImParticipantItem> imParticipantItemSchema;

struct ImParticipantList {
    QString myParticipantId;
    QList<ImParticipantItem> participants;
};
extern const schema::Schema<ImParticipantList> imParticipantListSchema;

// Unlike GroupSummaryDirectAi below, the unread count here is not optional and reads 0 when never
// set.
struct DirectAiSummary {
    QString conversationId;
    std::optional<QString> agentDisplayName; // nullable
    std::optional<QString> lastMessagePreview; // nullable
    qint64 unreadCount = 0;
    std::optional<QString> lastMessageAt; // nullable
};
extern const schema::Schema<DirectAiSummary> directAiSummarySchema;

// The private octopus chat attached to a conversation-list entry.
struct GroupSummaryDirectAi {
    // No schema constant is declared for this struct in this header; it appears in JSON as the
    // directAi member of GroupSummary.
    QString conversationId;
    // Optional here, unlike DirectAiSummary::unreadCount, so an absent count stays distinct from
    // zero.
    std::optional<qint64> unreadCount;
    std::optional<QString> lastMessagePreview;
    std::optional<QString> lastMessageAt;
};

// One entry of the conversation list.
struct GroupSummary {
    std::optional<QString> spaceNo;
    QString conversationId;
    QString displayName;
    qint64 unreadCount = 0;
    std::optional<QString> lastMessagePreview; // nullable
    std::optional<QString> lastMessageAt; // nullable
    // The optional wraps the whole list, so an absent member list and an empty one are different
    // values.
    std::optional<QList<ImParticipantItem>> members;
    std::optional<QString> pendingPartnerAvatar; // the avatar chosen for a partner not yet joined
    std::optional<GroupSummaryDirectAi> directAi;
};
extern const schema::Schema<GroupSummary> groupSummarySchema;

// The result of registering this client as a messaging endpoint.
struct ImEndpointUpsertResponse {
    QString endpointId;
    std::optional<QString> status;
    std::optional<QString> serverTime;
};
extern const schema::Schema<ImEndpointUpsertResponse> imEndpointUpsertResponseSchema;

// "DIRECT_AI", "DIRECT_USER", "GROUP" or "FEEDBACK"; any other value fails.
extern const schema::Schema<QString> imConversationTypeSchema;

// One conversation of the inbox.
struct ImInboxItem {
    QString conversationId;
    // The four conversation types are listed at imConversationTypeSchema, but this member is a
    // plain QString.
    QString conversationType;
    std::optional<QString> title;
    // Sequence and unread count are doubles here while GroupSummary uses qint64, so moving counts
    // between them needs a conversion; a double holds whole numbers exactly only up to 2^53.
    std::optional<double> lastMessageSeq;
    std::optional<QString> lastMessageId;
    std::optional<QString> lastMessagePreview;
    std::optional<double> unreadCount;
    std::optional<bool> pinned;
    std::optional<bool> archived;
    std::optional<QString> updatedAt;
};
extern const schema::Schema<ImInboxItem> imInboxItemSchema;
extern const schema::Schema<QList<ImInboxItem>> imInboxListSchema;

struct CreateGroupResponse {
    QString conversationId;
    std::optional<QString> accountNo;
    std::optional<QString> accountUuid;
    std::optional<QString> displayName;
    std::optional<QString> creatorUserNo;
    QString creatorParticipantId;
    std::optional<QString> agentParticipantId;
};
extern const schema::Schema<CreateGroupResponse> createGroupResponseSchema;

struct DisplayNameResult {
    QString displayName;
};
// Renaming a group member and updating a group both return one display name, so the two schemas
// share this struct.
extern const schema::Schema<DisplayNameResult> groupMemberRenameResultSchema;
extern const schema::Schema<DisplayNameResult> updateGroupResultSchema;

// The event an "im.outbox" realtime frame carries.
struct ImOutboxEvent {
    std::optional<QString> eventId;
    std::optional<QString> aggregateType;
    std::optional<QString> aggregateId;
    std::optional<QString> conversationId;
    // eventType is the only member not wrapped in std::optional, so it is the one field a handler
    // can read without checking; payload stays a raw QJsonObject whose shape the handler must
    // interpret.
    QString eventType;
    std::optional<double> eventVersion;
    std::optional<QString> occurredAt;
    std::optional<QJsonObject> payload;
};
extern const schema::Schema<ImOutboxEvent> imOutboxEventSchema;

struct InviteLink {
    QString inviteCode;
    std::optional<QString> inviteUrl;
};
extern const schema::Schema<InviteLink> inviteLinkSchema;

struct InvitePreview {
    QString inviteCode;
    std::optional<QString> displayName;
    std::optional<qint64> memberCount;
};
extern const schema::Schema<InvitePreview> invitePreviewSchema;

// The result of joining by invite or claiming a link.
struct InviteJoinResult {
    QString accountNo;
    std::optional<QString> accountUuid;
    QString conversationId;
    std::optional<QString> displayName;
    std::optional<QString> participantId;
    std::optional<bool> alreadyMember;
};
extern const schema::Schema<InviteJoinResult> inviteJoinResultSchema;
extern const schema::Schema<InviteJoinResult> linkClaimResultSchema;

struct LinkPreview {
    std::optional<QString> groupName;
    std::optional<QString> aiName;
    std::optional<qint64> memberCount;
};
extern const schema::Schema<LinkPreview> linkPreviewSchema;

struct PendingLink {
    QString userNo;
    std::optional<QString> nickname;
    QString linkUrl;
};
extern const schema::Schema<PendingLink> pendingLinkSchema;

struct PendingLinkList {
    // items is optional as a whole, so a missing list differs from an empty one.
    std::optional<QList<PendingLink>> items;
};
extern const schema::Schema<PendingLinkList> pendingLinkListSchema;

} // namespace kelo::core
