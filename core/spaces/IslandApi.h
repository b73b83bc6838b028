#pragma once

#include "core/HttpClient.h"
#include "core/Records.h"
#include "core/spaces/IslandRecords.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The island service's requests: pairing, profiles inside an island, the personality reading,
// gameplay events, wallet, missions, gifts, launch and feedback. Each function builds one request,
// validates the answer against its record and returns it; nothing is cached or retried and every
// failure reaches the caller. Path segments ({spaceNo}, {inviteCode}) are percent-encoded.
//
// The client must outlive every call in flight. Inputs are taken by value.
namespace kelo::spaces {

// A path segment encoded as a URI component (letters, digits and -_.!~*'() stay as they are).
QString encodePathSegment(const QString &segment);

struct ProfileInput {
    std::optional<QString> nickname; // sent as null when not given
    std::optional<QString> avatar; // sent as null when not given
};

struct AgentProfileInput {
    std::optional<QString> name; // sent as null when not given
    std::optional<QString> avatar; // sent as null when not given
};

struct PairCreateInput {
    QString selfNickname;
    std::optional<QString> partnerNickname; // sent as null when not given
    std::optional<QString> avatarId; // sent as null when not given
};

struct ZizuInput {
    QStringList screenshotUrls;
};

struct GameplayEvent {
    QString conversationId;
    QString gameplayType;
    QString action;
    std::optional<QJsonValue> result; // sent only when given and not null
    std::optional<QString> clientEventId; // sent only when not empty
};

struct TransferToAgentInput {
    QString requestId;
    QString spaceNo;
    double amount = 0;
};

struct SendGiftInput {
    QString spaceNo;
    QString requestId;
    QString skuCode;
};

struct GiftRecordsInput {
    QString spaceNo;
    int page = 0;
    int size = 20;
};

struct LaunchOptions {
    std::optional<QString> appVersion; // sent only when given
};

struct FeedbackInput {
    QString content;
    std::optional<QString> category; // sent as null when not given
};

// The answer of direct-AI creation.
struct DirectAiCreateResult {
    QString conversationId;
};
extern const schema::Schema<DirectAiCreateResult> directAiCreateResultSchema;

QCoro::Task<core::UserProfile> callUserUpdateInfo(core::HttpClient &client, ProfileInput profile);
QCoro::Task<core::PairCreateResult> callKeloPairCreate(core::HttpClient &client, PairCreateInput input);
// The pair status of the island the selector picks; nothing when there is no such island.
QCoro::Task<std::optional<PairStatus>> callKeloPairStatus(core::HttpClient &client, PairStatusSelector selector = {});
// The user's islands that have a group conversation, as conversation-list entries.
QCoro::Task<QList<core::GroupSummary>> callKeloSpacesAsGroups(core::HttpClient &client);
QCoro::Task<DirectAiCreateResult> callKeloCreateDirectAi(core::HttpClient &client, QString spaceNo);
QCoro::Task<core::PairPreviewResult> callKeloPairPreview(core::HttpClient &client, QString inviteCode);
QCoro::Task<core::PairJoinResult> callKeloJoin(
    core::HttpClient &client, QString inviteCode, std::optional<QString> nickname);
QCoro::Task<> callKeloUpdateMyProfile(core::HttpClient &client, QString spaceNo, ProfileInput profile);
QCoro::Task<> callKeloUpdateAgentProfile(core::HttpClient &client, QString spaceNo, AgentProfileInput profile);
QCoro::Task<> callKeloPairCancel(core::HttpClient &client, QString spaceNo);
QCoro::Task<core::OnboardingInsightResult> triggerSpaceZizu(core::HttpClient &client, QString spaceNo, ZizuInput input);
QCoro::Task<core::OnboardingInsightResult> getSpaceZizu(core::HttpClient &client, QString spaceNo);
QCoro::Task<> reportSpaceGameplayEvent(core::HttpClient &client, QString spaceNo, GameplayEvent event);
QCoro::Task<core::Balance> callKeloGetMyWallet(core::HttpClient &client);
QCoro::Task<core::MissionsOverview> callKeloListMissions(core::HttpClient &client);
QCoro::Task<core::TransferToAgentResult> callKeloTransferToAgent(core::HttpClient &client, TransferToAgentInput input);
QCoro::Task<core::Balance> callKeloGetAgentBalance(core::HttpClient &client, QString spaceNo);
QCoro::Task<core::GiftSkusResult> callKeloGetGiftSkus(core::HttpClient &client);
QCoro::Task<core::SendGiftResult> callKeloSendGift(core::HttpClient &client, SendGiftInput input);
QCoro::Task<core::GiftRecordsResult> callKeloListGiftRecords(core::HttpClient &client, GiftRecordsInput input);
QCoro::Task<core::LaunchConfig> callLaunch(core::HttpClient &client, LaunchOptions options = {});
QCoro::Task<> callFeedbackSubmit(core::HttpClient &client, FeedbackInput input);

} // namespace kelo::spaces
