/*
 * Declares the island service's record types with an extern schema for each, plus the list of
 * upload scenes. Records nest through lists: a MissionsOverview holds IslandMissions, which hold
 * MissionItem entries, and GiftSkusResult and GiftRecordsResult wrap lists of GiftSku and
 * GiftRecord. Numeric members are doubles that start at 0, so a default-constructed record reads
 * as zero balances and counts.
 */
#pragma once

#include "core/schema/Schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The island service: pairing, the personality reading, wallet, missions, gifts and uploads.
namespace kelo::core {

struct PairCreateResult {
    QString spaceNo;
    QString inviteCode;
    QString status;
    std::optional<QString> conversationId;
    std::optional<QString> establishedAt;
};
extern const schema::Schema<PairCreateResult> pairCreateResultSchema;

struct PairPreviewResult {
    std::optional<QString> inviterDisplayName;
    std::optional<QString> inviterAvatarId;
};
extern const schema::Schema<PairPreviewResult> pairPreviewResultSchema;

struct PairJoinResult {
    std::optional<QString> spaceNo;
    std::optional<QString> conversationId;
    std::optional<QString> avatarId;
    std::optional<QString> displayName;
};
// Unlike PairCreateResult, every member of a join result is optional, spaceNo and conversationId
// included.
extern const schema::Schema<PairJoinResult> pairJoinResultSchema;

// A personality-quiz result. Missing texts read as empty; a missing image as null.
struct ZizuObj {
    QString zizu_type;
    QString reasoning;
    QString zizu_description;
    QString roast_execution;
    QString octopus_alias;
    QString octopus_declaration;
    std::optional<QString> image_url;
};
extern const schema::Schema<ZizuObj> zizuObjSchema;

struct OnboardingInsightResult {
    QString status;
    // zizu and error are both optional and independent; nothing in the struct ties either to a
    // particular status value.
    std::optional<ZizuObj> zizu;
    std::optional<QString> error;
};
extern const schema::Schema<OnboardingInsightResult> onboardingInsightResultSchema;

// A balance in shells.
struct Balance {
    double balance = 0;
};
extern const schema::Schema<Balance> walletBalanceSchema;
// The wallet and the agent balance share this one-field struct.
extern const schema::Schema<Balance> agentBalanceSchema;

struct MissionItem {
    QString spaceNo;
    QString code;
    QString title;
    double progress = 0;
    double target = 0;
    double reward = 0;
    QString status;
    QString periodKey;
    std::optional<QString> rewardStatus;
};
extern const schema::Schema<MissionItem> missionItemSchema;

struct IslandMissions {
    QString spaceNo;
    double todayEarned = 0;
    // streakDays is a double like the other counts, so a caller wanting a whole number of days
    // must convert it.
    double streakDays = 0;
    QList<MissionItem> missions;
};
extern const schema::Schema<IslandMissions> islandMissionsSchema;

struct MissionsOverview {
    QList<IslandMissions> islands;
};
extern const schema::Schema<MissionsOverview> missionsOverviewSchema;

struct TransferToAgentResult {
    QString journalId;
    double myBalance = 0;
    double agentBalance = 0;
};
extern const schema::Schema<TransferToAgentResult> transferToAgentResultSchema;

struct GiftSku {
    QString code;
    QString nameZh;
    QString nameEn;
    double priceShells = 0;
    std::optional<QString> iconUrl;
    // sortOrder is only a value; the struct does not keep the skus list of GiftSkusResult in that
    // order.
    double sortOrder = 0;
};
extern const schema::Schema<GiftSku> giftSkuSchema;

struct GiftSkusResult {
    // giftEnabled starts as false, so a default-constructed result reports gifts as off with an
    // empty skus list.
    bool giftEnabled = false;
    QList<GiftSku> skus;
};
extern const schema::Schema<GiftSkusResult> giftSkusResultSchema;

struct SendGiftResult {
    double recordId = 0;
    double balance = 0;
    std::optional<double> cooldownUntil;
    std::optional<double> cooldownSeconds;
};
extern const schema::Schema<SendGiftResult> sendGiftResultSchema;

struct GiftRecord {
    double id = 0;
    double fromUserId = 0;
    std::optional<QString> fromDisplayName;
    QString skuCode;
    QString skuNameZh;
    QString skuNameEn;
    double priceShells = 0;
    QString createdAt;
};
extern const schema::Schema<GiftRecord> giftRecordSchema;

struct GiftRecordsResult {
    QList<GiftRecord> records;
    double total = 0;
};
extern const schema::Schema<GiftRecordsResult> giftRecordsResultSchema;

// The signed form fields of one upload to object storage.
struct UploadSignatureResponse {
    QString host;
    QString objectKey;
    QString policy;
    QString signature;
    QString accessKeyId;
    // signUrl is the only optional member; the other five are required non-empty texts in their
    // schema.
    std::optional<QString> signUrl;
};
extern const schema::Schema<UploadSignatureResponse> uploadSignatureResponseSchema;

// The upload scenes: "message_image", "message_audio", "user_upload", "onboarding".
extern const QStringList ATTACHMENT_SCENES;

} // namespace kelo::core
