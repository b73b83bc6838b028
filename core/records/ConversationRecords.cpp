/*
 * Declares the JSON schemas for conversation, participant, inbox, group, invite and link responses
 * from the schema combinators. Fields are declared with optional, required or nullable, and counts
 * with number() or count(), varying from record to record. groupSummaryDirectAiSchema and
 * joinResult are file-local helpers. joinResult builds two public schemas of the same shape. The
 * file initialises top to bottom, so every schema passed to ref is defined above its user.
 */
#include "core/records/ConversationRecords.h"

namespace kelo::core {

using namespace schema;

// participantId and participantType are required; the role, names and avatar may be missing.
const Schema<ImParticipantItem> imParticipantItemSchema = record<ImParticipantItem>(
    required("participantId", &ImParticipantItem::participantId, text()),
    required("participantType", &ImParticipantItem::participantType, text()),
    optional("role", &ImParticipantItem::role, text()),
    optional("displayName", &ImParticipantItem::displayName, text()),
    optional("personNo", &ImParticipantItem::personNo, text()), optional("avatar", &ImParticipantItem::avatar, text()));

const Schema<ImParticipantList> imParticipantListSchema
    = record<ImParticipantList>(required("myParticipantId", &ImParticipantList::myParticipantId, text()),
        required("participants", &ImParticipantList::participants, listOf(ref(imParticipantItemSchema))));

// unreadCount is required and read with count(). The display name, preview and time are declared
// nullable rather than optional.
const Schema<DirectAiSummary> directAiSummarySchema
    = record<DirectAiSummary>(required("conversationId", &DirectAiSummary::conversationId, text()),
        nullable("agentDisplayName", &DirectAiSummary::agentDisplayName, text()),
        nullable("lastMessagePreview", &DirectAiSummary::lastMessagePreview, text()),
        required("unreadCount", &DirectAiSummary::unreadCount, count()),
        nullable("lastMessageAt", &DirectAiSummary::lastMessageAt, text()));

// File-local and used only by groupSummarySchema. Here unreadCount is optional, unlike in
// directAiSummarySchema.
static const Schema<GroupSummaryDirectAi> groupSummaryDirectAiSchema
    = record<GroupSummaryDirectAi>(required("conversationId", &GroupSummaryDirectAi::conversationId, text()),
        optional("unreadCount", &GroupSummaryDirectAi::unreadCount, count()),
        optional("lastMessagePreview", &GroupSummaryDirectAi::lastMessagePreview, text()),
        optional("lastMessageAt", &GroupSummaryDirectAi::lastMessageAt, text()));

// conversationId, displayName and unreadCount are required. members reuse the participant item
// schema.
const Schema<GroupSummary> groupSummarySchema
    = record<GroupSummary>(optional("spaceNo", &GroupSummary::spaceNo, text()),
        required("conversationId", &GroupSummary::conversationId, text()),
        required("displayName", &GroupSummary::displayName, text()),
        required("unreadCount", &GroupSummary::unreadCount, count()),
        nullable("lastMessagePreview", &GroupSummary::lastMessagePreview, text()),
        nullable("lastMessageAt", &GroupSummary::lastMessageAt, text()),
        optional("members", &GroupSummary::members, listOf(ref(imParticipantItemSchema))),
        optional("pendingPartnerAvatar", &GroupSummary::pendingPartnerAvatar, text()),
        optional("directAi", &GroupSummary::directAi, ref(groupSummaryDirectAiSchema)));

// Only endpointId is required.
const Schema<ImEndpointUpsertResponse> imEndpointUpsertResponseSchema
    = record<ImEndpointUpsertResponse>(required("endpointId", &ImEndpointUpsertResponse::endpointId, text()),
        optional("status", &ImEndpointUpsertResponse::status, text()),
        optional("serverTime", &ImEndpointUpsertResponse::serverTime, text()));

// Accepts only these four conversation types.
const Schema<QString> imConversationTypeSchema = oneOf(
    {QStringLiteral("DIRECT_AI"), QStringLiteral("DIRECT_USER"), QStringLiteral("GROUP"), QStringLiteral("FEEDBACK")});

// conversationType goes through the four-value schema. lastMessageSeq and unreadCount use
// number(), not count().
const Schema<ImInboxItem> imInboxItemSchema = record<ImInboxItem>(
    required("conversationId", &ImInboxItem::conversationId, text()),
    required("conversationType", &ImInboxItem::conversationType, ref(imConversationTypeSchema)),
    optional("title", &ImInboxItem::title, text()), optional("lastMessageSeq", &ImInboxItem::lastMessageSeq, number()),
    optional("lastMessageId", &ImInboxItem::lastMessageId, text()),
    optional("lastMessagePreview", &ImInboxItem::lastMessagePreview, text()),
    optional("unreadCount", &ImInboxItem::unreadCount, number()), optional("pinned", &ImInboxItem::pinned, boolean()),
    optional("archived", &ImInboxItem::archived, boolean()), optional("updatedAt", &ImInboxItem::updatedAt, text()));

// Parses the whole inbox as a list of items.
const Schema<QList<ImInboxItem>> imInboxListSchema = listOf(ref(imInboxItemSchema));

// Both conversationId and creatorParticipantId must be present.
const Schema<CreateGroupResponse> createGroupResponseSchema
    = record<CreateGroupResponse>(required("conversationId", &CreateGroupResponse::conversationId, text()),
        optional("accountNo", &CreateGroupResponse::accountNo, text()),
        optional("accountUuid", &CreateGroupResponse::accountUuid, text()),
        optional("displayName", &CreateGroupResponse::displayName, text()),
        optional("creatorUserNo", &CreateGroupResponse::creatorUserNo, text()),
        required("creatorParticipantId", &CreateGroupResponse::creatorParticipantId, text()),
        optional("agentParticipantId", &CreateGroupResponse::agentParticipantId, text()));

// Rename results and group updates have the same shape but are two separate schema objects.
const Schema<DisplayNameResult> groupMemberRenameResultSchema
    = record<DisplayNameResult>(required("displayName", &DisplayNameResult::displayName, text()));
const Schema<DisplayNameResult> updateGroupResultSchema
    = record<DisplayNameResult>(required("displayName", &DisplayNameResult::displayName, text()));

// Only eventType is required. payload is kept as a raw JSON object for whoever handles that event
// type.
const Schema<ImOutboxEvent> imOutboxEventSchema
    = record<ImOutboxEvent>(optional("eventId", &ImOutboxEvent::eventId, text()),
        optional("aggregateType", &ImOutboxEvent::aggregateType, text()),
        optional("aggregateId", &ImOutboxEvent::aggregateId, text()),
        optional("conversationId", &ImOutboxEvent::conversationId, text()),
        required("eventType", &ImOutboxEvent::eventType, text()),
        optional("eventVersion", &ImOutboxEvent::eventVersion, number()),
        optional("occurredAt", &ImOutboxEvent::occurredAt, text()),
        optional("payload", &ImOutboxEvent::payload, anyObject()));

const Schema<InviteLink> inviteLinkSchema = record<InviteLink>( //
    required("inviteCode", &InviteLink::inviteCode, text()), optional("inviteUrl", &InviteLink::inviteUrl, text()));

// memberCount uses count().
const Schema<InvitePreview> invitePreviewSchema
    = record<InvitePreview>(required("inviteCode", &InvitePreview::inviteCode, text()),
        optional("displayName", &InvitePreview::displayName, text()),
        optional("memberCount", &InvitePreview::memberCount, count()));

// Builds a new schema on each call, so each schema below gets its own instance.
static Schema<InviteJoinResult> joinResult()
{
    return record<InviteJoinResult>(required("accountNo", &InviteJoinResult::accountNo, text()),
        optional("accountUuid", &InviteJoinResult::accountUuid, text()),
        required("conversationId", &InviteJoinResult::conversationId, text()),
        optional("displayName", &InviteJoinResult::displayName, text()),
        optional("participantId", &InviteJoinResult::participantId, text()),
        optional("alreadyMember", &InviteJoinResult::alreadyMember, boolean()));
}
// Invite joins and link claims share one shape and require accountNo and conversationId.
const Schema<InviteJoinResult> inviteJoinResultSchema = joinResult();
const Schema<InviteJoinResult> linkClaimResultSchema = joinResult();

// Every field is optional.
const Schema<LinkPreview> linkPreviewSchema
    = record<LinkPreview>(optional("groupName", &LinkPreview::groupName, text()), //
        optional("aiName", &LinkPreview::aiName, text()), optional("memberCount", &LinkPreview::memberCount, count()));

// userNo and linkUrl are required.
const Schema<PendingLink> pendingLinkSchema = record<PendingLink>( //
    required("userNo", &PendingLink::userNo, text()), optional("nickname", &PendingLink::nickname, text()),
    required("linkUrl", &PendingLink::linkUrl, text()));

// items is optional, so an object without it still parses.
const Schema<PendingLinkList> pendingLinkListSchema
    = record<PendingLinkList>(optional("items", &PendingLinkList::items, listOf(ref(pendingLinkSchema))));

} // namespace kelo::core
