/*
 * Defines the JSON schemas for the island service records, each built with record() from field
 * specs bound to struct members. required() is used for plain members, optional() for
 * std::optional members, and defaulted() for the ZizuObj texts so a missing text becomes an empty
 * QString. Nested records and lists are composed with ref() and listOf() on schemas defined
 * earlier in this file, so each referenced schema sits above its first use.
 */
#include "core/records/IslandRecords.h"

namespace kelo::core {

using namespace schema;

const Schema<PairCreateResult> pairCreateResultSchema
    = record<PairCreateResult>(required("spaceNo", &PairCreateResult::spaceNo, text()),
        required("inviteCode", &PairCreateResult::inviteCode, text()),
        required("status", &PairCreateResult::status, text()),
        optional("conversationId", &PairCreateResult::conversationId, text()),
        optional("establishedAt", &PairCreateResult::establishedAt, text()));

// Both fields are optional, so the absence of either one is no reason to reject the preview.
const Schema<PairPreviewResult> pairPreviewResultSchema
    = record<PairPreviewResult>(optional("inviterDisplayName", &PairPreviewResult::inviterDisplayName, text()),
        optional("inviterAvatarId", &PairPreviewResult::inviterAvatarId, text()));

const Schema<PairJoinResult> pairJoinResultSchema
    = record<PairJoinResult>(optional("spaceNo", &PairJoinResult::spaceNo, text()),
        optional("conversationId", &PairJoinResult::conversationId, text()),
        optional("avatarId", &PairJoinResult::avatarId, text()),
        optional("displayName", &PairJoinResult::displayName, text()));

// zizu_type is the one required text; the five defaulted texts take QString() when absent, which
// is a null QString, so isNull() and isEmpty() both hold for them, while image_url stays a
// std::optional.
const Schema<ZizuObj> zizuObjSchema = record<ZizuObj>(required("zizu_type", &ZizuObj::zizu_type, text()),
    defaulted("reasoning", &ZizuObj::reasoning, text(), QString()),
    defaulted("zizu_description", &ZizuObj::zizu_description, text(), QString()),
    defaulted("roast_execution", &ZizuObj::roast_execution, text(), QString()),
    defaulted("octopus_alias", &ZizuObj::octopus_alias, text(), QString()),
    defaulted("octopus_declaration", &ZizuObj::octopus_declaration, text(), QString()),
    optional("image_url", &ZizuObj::image_url, text()));

// The nested zizu object goes through ref(zizuObjSchema); definitions in one file are initialized
// top to bottom, so keeping zizuObjSchema above this line keeps it constructed before ref is
// called.
const Schema<OnboardingInsightResult> onboardingInsightResultSchema
    = record<OnboardingInsightResult>(required("status", &OnboardingInsightResult::status, text()),
        optional("zizu", &OnboardingInsightResult::zizu, ref(zizuObjSchema)),
        optional("error", &OnboardingInsightResult::error, text()));

// The wallet and agent balances use two separate but identical schemas over the same Balance
// struct, so either can change its fields without touching the other.
const Schema<Balance> walletBalanceSchema = record<Balance>(required("balance", &Balance::balance, number()));
const Schema<Balance> agentBalanceSchema = record<Balance>(required("balance", &Balance::balance, number()));

// Every field except rewardStatus is required, including the three numbers progress, target and
// reward.
const Schema<MissionItem> missionItemSchema = record<MissionItem>(required("spaceNo", &MissionItem::spaceNo, text()), //
    required("code", &MissionItem::code, text()), required("title", &MissionItem::title, text()),
    required("progress", &MissionItem::progress, number()), required("target", &MissionItem::target, number()),
    required("reward", &MissionItem::reward, number()), required("status", &MissionItem::status, text()),
    required("periodKey", &MissionItem::periodKey, text()),
    optional("rewardStatus", &MissionItem::rewardStatus, text()));

// Each island carries its own mission list, and every element is read through missionItemSchema.
const Schema<IslandMissions> islandMissionsSchema
    = record<IslandMissions>(required("spaceNo", &IslandMissions::spaceNo, text()),
        required("todayEarned", &IslandMissions::todayEarned, number()),
        required("streakDays", &IslandMissions::streakDays, number()),
        required("missions", &IslandMissions::missions, listOf(ref(missionItemSchema))));

const Schema<MissionsOverview> missionsOverviewSchema
    = record<MissionsOverview>(required("islands", &MissionsOverview::islands, listOf(ref(islandMissionsSchema))));

const Schema<TransferToAgentResult> transferToAgentResultSchema
    = record<TransferToAgentResult>(required("journalId", &TransferToAgentResult::journalId, text()),
        required("myBalance", &TransferToAgentResult::myBalance, number()),
        required("agentBalance", &TransferToAgentResult::agentBalance, number()));

const Schema<GiftSku> giftSkuSchema = record<GiftSku>(required("code", &GiftSku::code, text()), //
    required("nameZh", &GiftSku::nameZh, text()), required("nameEn", &GiftSku::nameEn, text()),
    required("priceShells", &GiftSku::priceShells, number()), optional("iconUrl", &GiftSku::iconUrl, text()),
    required("sortOrder", &GiftSku::sortOrder, number()));

const Schema<GiftSkusResult> giftSkusResultSchema
    = record<GiftSkusResult>(required("giftEnabled", &GiftSkusResult::giftEnabled, boolean()),
        required("skus", &GiftSkusResult::skus, listOf(ref(giftSkuSchema))));

// recordId is read into a double, which keeps whole numbers exactly only up to 2^53, that is
// 9007199254740992; the two cooldown values are optional and independent of each other.
const Schema<SendGiftResult> sendGiftResultSchema = record<SendGiftResult>(
    required("recordId", &SendGiftResult::recordId, number()), required("balance", &SendGiftResult::balance, number()),
    optional("cooldownUntil", &SendGiftResult::cooldownUntil, number()),
    optional("cooldownSeconds", &SendGiftResult::cooldownSeconds, number()));

// Of the eight fields, only fromDisplayName is optional.
const Schema<GiftRecord> giftRecordSchema = record<GiftRecord>(required("id", &GiftRecord::id, number()), //
    required("fromUserId", &GiftRecord::fromUserId, number()),
    optional("fromDisplayName", &GiftRecord::fromDisplayName, text()),
    required("skuCode", &GiftRecord::skuCode, text()), required("skuNameZh", &GiftRecord::skuNameZh, text()),
    required("skuNameEn", &GiftRecord::skuNameEn, text()), required("priceShells", &GiftRecord::priceShells, number()),
    required("createdAt", &GiftRecord::createdAt, text()));

// total is read as its own number; nothing here checks it against the length of records.
const Schema<GiftRecordsResult> giftRecordsResultSchema
    = record<GiftRecordsResult>(required("records", &GiftRecordsResult::records, listOf(ref(giftRecordSchema))),
        required("total", &GiftRecordsResult::total, number()));

// The five form fields use nonEmptyText(), so an empty host, object key, policy, signature or
// access key id fails the parse; signUrl uses text() and may be empty or absent.
const Schema<UploadSignatureResponse> uploadSignatureResponseSchema
    = record<UploadSignatureResponse>(required("host", &UploadSignatureResponse::host, nonEmptyText()),
        required("objectKey", &UploadSignatureResponse::objectKey, nonEmptyText()),
        required("policy", &UploadSignatureResponse::policy, nonEmptyText()),
        required("signature", &UploadSignatureResponse::signature, nonEmptyText()),
        required("accessKeyId", &UploadSignatureResponse::accessKeyId, nonEmptyText()),
        optional("signUrl", &UploadSignatureResponse::signUrl, text()));

// A namespace-scope QStringList built during static initialization; static initializers in other
// files are not guaranteed to see it already filled.
const QStringList ATTACHMENT_SCENES = {QStringLiteral("message_image"), QStringLiteral("message_audio"),
    QStringLiteral("user_upload"), QStringLiteral("onboarding")};

} // namespace kelo::core
