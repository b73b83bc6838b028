/*
 * Turns each island-service call into one HttpClient request: a fixed or per-island path, an
 * optional JSON body or query built from the input struct, and, where the call answers something,
 * a schema that checks the answer. Small helpers build the pieces: orNull turns an absent optional
 * into JSON null, withBody wraps a body in RequestOptions, and spacePath encodes the island number
 * into /api/spaces/{spaceNo}. The pair-status and group calls share listSpaceCards, which fetches
 * every island card and leaves the choosing and reshaping to the IslandRecords functions. No
 * function keeps state between calls.
 */
#include "core/spaces/IslandApi.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace kelo::spaces {

using core::RequestOptions;

namespace {

// An absent optional becomes an explicit JSON null, so the key is still sent; for example a
// ProfileInput with only a nickname sends {"nickname":"Ann","avatar":null}.
QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

RequestOptions withBody(QJsonObject body)
{
    RequestOptions options;
    options.body = std::move(body);
    return options;
}

// Only spaceNo is encoded; rest is appended as is and must already be a valid path tail. Example:
// spacePath("a b", "/me") gives "/api/spaces/a%20b/me".
QString spacePath(const QString &spaceNo, const char *rest = "")
{
    return QStringLiteral("/api/spaces/") + encodePathSegment(spaceNo) + QLatin1String(rest);
}

// The islands of GET /api/spaces; a null answer is an empty list.
QCoro::Task<QList<core::SpaceCard>> listSpaceCards(core::HttpClient &client)
{
    const QString path = QStringLiteral("/api/spaces");
    const QJsonValue data = co_await client.get(path);
    // Both a JSON null and an absent value count as no islands, so they never reach the list
    // schema and callers get an empty list.
    if (data.isNull() || data.isUndefined()) {
        co_return QList<core::SpaceCard> {};
    }
    co_return schema::listOf(schema::ref(core::spaceCardSchema)).parse(data);
}

} // namespace

// The answer must carry conversationId as text; the record has no other field.
const schema::Schema<DirectAiCreateResult> directAiCreateResultSchema = schema::record<DirectAiCreateResult>(
    schema::required("conversationId", &DirectAiCreateResult::conversationId, schema::text()));

// QUrl::toPercentEncoding already leaves letters, digits and -._~ alone; the second argument adds
// !*'() to that set, and everything else, '/' included, is escaped from its UTF-8 bytes. Example:
// "x/y z" becomes "x%2Fy%20z". The result is pure ASCII, so fromLatin1 loses nothing.
QString encodePathSegment(const QString &segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment, QByteArrayLiteral("!*'()")));
}

QCoro::Task<core::UserProfile> callUserUpdateInfo(core::HttpClient &client, ProfileInput profile)
{
    const QString path = QStringLiteral("/api/user/update-info");
    // Unlike callKeloUpdateMyProfile, this goes to the user-wide path and its answer is checked as
    // a full user profile.
    RequestOptions options = withBody(
        {{QStringLiteral("nickname"), orNull(profile.nickname)}, {QStringLiteral("avatar"), orNull(profile.avatar)}});
    co_return co_await client.put(path, core::userProfileSchema, std::move(options));
}

QCoro::Task<core::PairCreateResult> callKeloPairCreate(core::HttpClient &client, PairCreateInput input)
{
    const QString path = QStringLiteral("/api/pairings");
    // selfNickname is always sent as given, even when empty; the two optional fields go out as
    // null when absent.
    RequestOptions options = withBody({{QStringLiteral("selfNickname"), input.selfNickname},
        {QStringLiteral("partnerNickname"), orNull(input.partnerNickname)},
        {QStringLiteral("avatarId"), orNull(input.avatarId)}});
    co_return co_await client.post(path, core::pairCreateResultSchema, std::move(options));
}

QCoro::Task<std::optional<PairStatus>> callKeloPairStatus(core::HttpClient &client, PairStatusSelector selector)
{
    // There is no status endpoint here: every island card is fetched and the selector is applied
    // locally, so each call costs a full island listing.
    const QList<core::SpaceCard> cards = co_await listSpaceCards(client);
    const std::optional<core::SpaceCard> card = choosePairStatusCard(cards, selector);
    // No matching card, an empty listing included, gives nothing rather than an error.
    if (!card) {
        co_return std::nullopt;
    }
    co_return toPairStatus(*card);
}

QCoro::Task<QList<core::GroupSummary>> callKeloSpacesAsGroups(core::HttpClient &client)
{
    // Cards without a group conversation are dropped by toIslandGroups, so the list can be shorter
    // than the user's islands.
    co_return toIslandGroups(co_await listSpaceCards(client));
}

QCoro::Task<DirectAiCreateResult> callKeloCreateDirectAi(core::HttpClient &client, QString spaceNo)
{
    const QString path = spacePath(spaceNo, "/direct-ai");
    // Sent with no body; the answer must hold the new conversation id.
    co_return co_await client.post(path, directAiCreateResultSchema);
}

QCoro::Task<core::PairPreviewResult> callKeloPairPreview(core::HttpClient &client, QString inviteCode)
{
    // The invite code is a path segment here but a body field in callKeloJoin, so only this call
    // encodes it.
    const QString path = QStringLiteral("/api/pairings/preview/") + encodePathSegment(inviteCode);
    co_return co_await client.get(path, core::pairPreviewResultSchema);
}

QCoro::Task<core::PairJoinResult> callKeloJoin(
    core::HttpClient &client, QString inviteCode, std::optional<QString> nickname)
{
    const QString path = QStringLiteral("/api/pairings/join");
    RequestOptions options
        = withBody({{QStringLiteral("inviteCode"), inviteCode}, {QStringLiteral("nickname"), orNull(nickname)}});
    co_return co_await client.post(path, core::pairJoinResultSchema, std::move(options));
}

QCoro::Task<> callKeloUpdateMyProfile(core::HttpClient &client, QString spaceNo, ProfileInput profile)
{
    const QString path = spacePath(spaceNo, "/me");
    RequestOptions options = withBody(
        {{QStringLiteral("nickname"), orNull(profile.nickname)}, {QStringLiteral("avatar"), orNull(profile.avatar)}});
    // The answer is awaited only so that failures reach the caller; no schema is applied and
    // nothing is returned.
    co_await client.put(path, std::move(options));
}

QCoro::Task<> callKeloUpdateAgentProfile(core::HttpClient &client, QString spaceNo, AgentProfileInput profile)
{
    const QString path = spacePath(spaceNo, "/agent");
    RequestOptions options = withBody(
        {{QStringLiteral("name"), orNull(profile.name)}, {QStringLiteral("avatar"), orNull(profile.avatar)}});
    co_await client.put(path, std::move(options));
}

QCoro::Task<> callKeloPairCancel(core::HttpClient &client, QString spaceNo)
{
    const QString path = spacePath(spaceNo, "/leave");
    co_await client.post(path);
}

QCoro::Task<core::OnboardingInsightResult> triggerSpaceZizu(core::HttpClient &client, QString spaceNo, ZizuInput input)
{
    const QString path = spacePath(spaceNo, "/zizu");
    RequestOptions options
        = withBody({{QStringLiteral("screenshotUrls"), QJsonArray::fromStringList(input.screenshotUrls)}});
    co_return co_await client.post(path, core::onboardingInsightResultSchema, std::move(options));
}

QCoro::Task<core::OnboardingInsightResult> getSpaceZizu(core::HttpClient &client, QString spaceNo)
{
    RequestOptions options;
    // Reads always carry viewV=2 in the query, while triggerSpaceZizu sends no query at all.
    options.query = QJsonObject {{QStringLiteral("viewV"), 2}};
    const QString path = spacePath(spaceNo, "/zizu");
    co_return co_await client.get(path, core::onboardingInsightResultSchema, std::move(options));
}

QCoro::Task<> reportSpaceGameplayEvent(core::HttpClient &client, QString spaceNo, GameplayEvent event)
{
    QJsonObject body {{QStringLiteral("conversationId"), event.conversationId},
        {QStringLiteral("gameplayType"), event.gameplayType}, {QStringLiteral("action"), event.action}};
    // result is dropped when absent or when it holds null or undefined, so the server sees the key
    // missing rather than null, unlike the orNull fields elsewhere.
    if (event.result && !event.result->isNull() && !event.result->isUndefined()) {
        body.insert(QStringLiteral("result"), *event.result);
    }
    // An empty clientEventId is treated like an absent one.
    if (event.clientEventId && !event.clientEventId->isEmpty()) {
        body.insert(QStringLiteral("clientEventId"), *event.clientEventId);
    }
    const QString path = spacePath(spaceNo, "/gameplay-events");
    RequestOptions options = withBody(std::move(body));
    co_await client.post(path, std::move(options));
}

QCoro::Task<core::Balance> callKeloGetMyWallet(core::HttpClient &client)
{
    const QString path = QStringLiteral("/api/wallet/me");
    co_return co_await client.get(path, core::walletBalanceSchema);
}

QCoro::Task<core::MissionsOverview> callKeloListMissions(core::HttpClient &client)
{
    const QString path = QStringLiteral("/api/missions/me");
    co_return co_await client.get(path, core::missionsOverviewSchema);
}

QCoro::Task<core::TransferToAgentResult> callKeloTransferToAgent(core::HttpClient &client, TransferToAgentInput input)
{
    const QString path = QStringLiteral("/api/wallet/transfer-to-agent");
    // spaceNo travels in the body here, not the path, so it is not percent-encoded; amount goes
    // out as a JSON number.
    RequestOptions options = withBody({{QStringLiteral("requestId"), input.requestId},
        {QStringLiteral("spaceNo"), input.spaceNo}, {QStringLiteral("amount"), input.amount}});
    co_return co_await client.post(path, core::transferToAgentResultSchema, std::move(options));
}

QCoro::Task<core::Balance> callKeloGetAgentBalance(core::HttpClient &client, QString spaceNo)
{
    const QString path = spacePath(spaceNo, "/agent/wallet");
    co_return co_await client.get(path, core::agentBalanceSchema);
}

QCoro::Task<core::GiftSkusResult> callKeloGetGiftSkus(core::HttpClient &client)
{
    const QString path = QStringLiteral("/api/gift/skus");
    co_return co_await client.get(path, core::giftSkusResultSchema);
}

QCoro::Task<core::SendGiftResult> callKeloSendGift(core::HttpClient &client, SendGiftInput input)
{
    // The island number goes in the path, while requestId and skuCode go in the body.
    const QString path = spacePath(input.spaceNo, "/gifts");
    RequestOptions options
        = withBody({{QStringLiteral("requestId"), input.requestId}, {QStringLiteral("skuCode"), input.skuCode}});
    co_return co_await client.post(path, core::sendGiftResultSchema, std::move(options));
}

QCoro::Task<core::GiftRecordsResult> callKeloListGiftRecords(core::HttpClient &client, GiftRecordsInput input)
{
    // Page and size travel in the path; the common parameters follow after "&".
    const QString path
        = spacePath(input.spaceNo, "/gifts") + QStringLiteral("?page=%1&size=%2").arg(input.page).arg(input.size);
    // With the defaults (page 0, size 20) the path ends in "/gifts?page=0&size=20"; spaceNo is
    // encoded, and the two integers need no encoding.
    co_return co_await client.get(path, core::giftRecordsResultSchema);
}

QCoro::Task<core::LaunchConfig> callLaunch(core::HttpClient &client, LaunchOptions options)
{
    RequestOptions request;
    // The query is set only when a version is given; otherwise the request carries no query.
    if (options.appVersion) {
        request.query = QJsonObject {{QStringLiteral("appVersion"), *options.appVersion}};
    }
    const QString path = QStringLiteral("/api/launch");
    co_return co_await client.get(path, core::launchConfigSchema, std::move(request));
}

QCoro::Task<> callFeedbackSubmit(core::HttpClient &client, FeedbackInput input)
{
    const QString path = QStringLiteral("/api/feedback/submit");
    // content is sent even when empty; a missing category becomes null.
    RequestOptions options
        = withBody({{QStringLiteral("content"), input.content}, {QStringLiteral("category"), orNull(input.category)}});
    co_await client.post(path, std::move(options));
}

} // namespace kelo::spaces
