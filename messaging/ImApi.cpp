#include "messaging/ImApi.h"

#include "messaging/CatchUpFetches.h"
#include "messaging/MessageContent.h"

#include <QJsonArray>
#include <QUrl>

namespace kelo::messaging {

namespace {

const QString kSendPath = QStringLiteral("/api/im/messages/send");

core::RequestOptions withBody(QJsonObject body)
{
    core::RequestOptions options;
    options.body = QJsonValue(std::move(body));
    return options;
}

// Sender fields, client id and (when given) the quote: the common head of every send entry.
QJsonObject sendHead(
    const SenderIdentity &sender, const QString &clientMessageId, const std::optional<QString> &quotedMessageId)
{
    QJsonObject body {{QStringLiteral("conversationId"), sender.conversationId},
        {QStringLiteral("senderEndpointId"), sender.senderEndpointId},
        {QStringLiteral("senderParticipantId"), sender.senderParticipantId},
        {QStringLiteral("clientMessageId"), clientMessageId}};
    if (quotedMessageId) {
        body.insert(QStringLiteral("quotedMessageId"), *quotedMessageId);
    }
    return body;
}

void setContent(QJsonObject &body, const char *type, const char *schemaName, const QJsonObject &payload)
{
    body.insert(QStringLiteral("messageType"), QLatin1String(type));
    body.insert(QStringLiteral("payloadSchema"), QLatin1String(schemaName));
    body.insert(QStringLiteral("payload"), payload);
}

} // namespace

QString encodePathSegment(const QString &segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment, QByteArrayLiteral("!*'()")));
}

QJsonObject EndpointDeviceInfo::toJson() const
{
    return QJsonObject {{QStringLiteral("clientType"), clientType}, {QStringLiteral("installId"), installId},
        {QStringLiteral("deviceFingerprint"), deviceFingerprint}};
}

namespace {

QCoro::Task<core::ImMessagePage> fetchPage(core::HttpClient &http, QString conversationId, FetchMessagesOptions options)
{
    core::RequestOptions request;
    if (options.afterSeq) {
        request.query.insert(QStringLiteral("afterSeq"), *options.afterSeq);
    }
    if (options.beforeSeq) {
        request.query.insert(QStringLiteral("beforeSeq"), *options.beforeSeq);
    }
    if (options.limit) {
        request.query.insert(QStringLiteral("limit"), *options.limit);
    }
    if (options.endpointId) {
        request.query.insert(QStringLiteral("endpointId"), *options.endpointId);
    }
    const QString path = QStringLiteral("/api/im/conversations/%1/messages").arg(encodePathSegment(conversationId));
    core::ImMessagePage page = co_await http.get(path, core::imMessagePageSchema, std::move(request));
    // A record of another conversation would be merged into this one's list and could move its
    // cursor past messages it never had: such records are dropped.
    page.items.removeIf([&conversationId](const core::ImMessage &m) { return m.conversationId != conversationId; });
    co_return page;
}

} // namespace

ImApi::ImApi(core::HttpClient &http)
    : m_http(http)
    , m_catchUps(
          std::make_shared<CatchUpFetches>([client = &http](QString conversationId, FetchMessagesOptions options) {
              return fetchPage(*client, std::move(conversationId), std::move(options));
          }))
{
}

QJsonObject ImApi::singleSendBody(const SendMessageInput &input)
{
    QJsonObject body = sendHead(input.sender, input.clientMessageId, input.quotedMessageId);
    if (input.image) {
        setContent(body, core::IM_IMAGE_MESSAGE_TYPE, core::IM_IMAGE_PAYLOAD_SCHEMA,
            QJsonObject {{QStringLiteral("image"), input.image->toJson()}});
    } else if (input.audio) {
        setContent(body, core::IM_VOICE_MESSAGE_TYPE, core::IM_VOICE_PAYLOAD_SCHEMA,
            QJsonObject {{QStringLiteral("audio"), input.audio->toJson()}});
    } else {
        setContent(body, IM_TEXT_MESSAGE_TYPE, core::IM_TEXT_PAYLOAD_SCHEMA,
            QJsonObject {{QStringLiteral("text"), input.text}});
    }
    return body;
}

QJsonObject ImApi::batchSendBody(const SendBatchInput &input)
{
    QJsonArray messages;
    for (const BatchItem &item : input.items) {
        QJsonObject entry = sendHead(input.sender, item.clientMessageId, item.quotedMessageId);
        if (item.kind == QLatin1String(BATCH_ITEM_TEXT)) {
            setContent(entry, IM_TEXT_MESSAGE_TYPE, core::IM_TEXT_PAYLOAD_SCHEMA,
                QJsonObject {{QStringLiteral("text"), item.text}});
        } else {
            setContent(entry, core::IM_IMAGE_MESSAGE_TYPE, core::IM_IMAGE_PAYLOAD_SCHEMA,
                QJsonObject {{QStringLiteral("image"), item.image ? item.image->toJson() : QJsonObject()}});
        }
        messages.append(entry);
    }
    return QJsonObject {{QStringLiteral("messages"), messages}};
}

QCoro::Task<core::ImEndpointUpsertResponse> ImApi::upsertEndpoint(EndpointDeviceInfo info)
{
    return m_http.post(
        QStringLiteral("/api/im/endpoints/upsert"), core::imEndpointUpsertResponseSchema, withBody(info.toJson()));
}

QCoro::Task<core::CreateGroupResponse> ImApi::createGroup(QJsonObject body)
{
    return m_http.post(QStringLiteral("/api/im/groups"), core::createGroupResponseSchema, withBody(std::move(body)));
}

QCoro::Task<QList<core::ImInboxItem>> ImApi::listConversations()
{
    return m_http.get(QStringLiteral("/api/im/conversations"), core::imInboxListSchema);
}

QCoro::Task<core::ImMessagePage> ImApi::fetchMessages(QString conversationId, FetchMessagesOptions options)
{
    if (options.afterSeq) {
        return m_catchUps->fetch(std::move(conversationId), std::move(options));
    }
    return fetchPage(m_http, std::move(conversationId), std::move(options));
}

QCoro::Task<core::ImMessage> ImApi::sendTextMessage(SendMessageInput input)
{
    input.image.reset();
    input.audio.reset();
    return m_http.post(kSendPath, core::imMessageSchema, withBody(singleSendBody(input)));
}

QCoro::Task<core::ImMessage> ImApi::sendImageMessage(SendMessageInput input)
{
    if (!input.image) {
        input.image = UploadedImage {};
    }
    input.audio.reset();
    return m_http.post(kSendPath, core::imMessageSchema, withBody(singleSendBody(input)));
}

QCoro::Task<core::ImMessage> ImApi::sendVoiceMessage(SendMessageInput input)
{
    input.image.reset();
    if (!input.audio) {
        input.audio = UploadedVoice {};
    }
    return m_http.post(kSendPath, core::imMessageSchema, withBody(singleSendBody(input)));
}

QCoro::Task<QList<core::ImMessage>> ImApi::sendBatchMessages(SendBatchInput input)
{
    return m_http.post(QStringLiteral("/api/im/messages/sendBatch"), core::imMessageBatchResponseSchema,
        withBody(batchSendBody(input)));
}

QCoro::Task<core::ImMessage> ImApi::recallMessage(QString messageId, QString operatorEndpointId)
{
    return m_http.post(QStringLiteral("/api/im/messages/%1/recall").arg(encodePathSegment(messageId)),
        core::imMessageSchema, withBody(QJsonObject {{QStringLiteral("operatorEndpointId"), operatorEndpointId}}));
}

QCoro::Task<> ImApi::markRead(QString conversationId, MarkReadBody body)
{
    QJsonObject json {{QStringLiteral("participantId"), body.participantId}};
    if (body.endpointId) {
        json.insert(QStringLiteral("endpointId"), *body.endpointId);
    }
    json.insert(QStringLiteral("readSeq"), body.readSeq);
    co_await m_http.post(
        QStringLiteral("/api/im/conversations/%1/read").arg(encodePathSegment(conversationId)), withBody(json));
}

QCoro::Task<core::ImParticipantList> ImApi::listParticipants(QString conversationId)
{
    return m_http.get(QStringLiteral("/api/im/conversations/%1/participants").arg(encodePathSegment(conversationId)),
        core::imParticipantListSchema);
}

QCoro::Task<core::InviteLink> ImApi::getOrCreateInviteLink(QString groupId)
{
    return m_http.post(
        QStringLiteral("/api/im/groups/%1/invite-link").arg(encodePathSegment(groupId)), core::inviteLinkSchema);
}

QCoro::Task<core::InvitePreview> ImApi::getInvitePreview(QString code)
{
    return m_http.get(QStringLiteral("/api/im/invites/%1").arg(encodePathSegment(code)), core::invitePreviewSchema);
}

QCoro::Task<core::InviteJoinResult> ImApi::joinByInvite(QString code, QString nickname)
{
    core::RequestOptions options;
    const QString trimmed = nickname.trimmed();
    if (!trimmed.isEmpty()) {
        options.body = QJsonObject {{QStringLiteral("nickname"), trimmed}};
    }
    return m_http.post(QStringLiteral("/api/im/invites/%1/join").arg(encodePathSegment(code)),
        core::inviteJoinResultSchema, std::move(options));
}

QCoro::Task<core::DisplayNameResult> ImApi::renameMyDisplayName(QString groupId, QString nickname)
{
    return m_http.post(QStringLiteral("/api/im/groups/%1/my-display-name").arg(encodePathSegment(groupId)),
        core::groupMemberRenameResultSchema, withBody(QJsonObject {{QStringLiteral("nickname"), nickname}}));
}

QCoro::Task<core::DisplayNameResult> ImApi::updateGroup(QString groupId, QJsonObject patch)
{
    return m_http.request(QByteArrayLiteral("PATCH"),
        QStringLiteral("/api/im/groups/%1").arg(encodePathSegment(groupId)), core::updateGroupResultSchema,
        withBody(std::move(patch)));
}

QCoro::Task<core::LinkPreview> ImApi::getLinkPreview(QString token)
{
    return m_http.get(QStringLiteral("/api/im/links/%1").arg(encodePathSegment(token)), core::linkPreviewSchema);
}

QCoro::Task<core::InviteJoinResult> ImApi::claimByLink(QString token, QString nickname)
{
    return m_http.post(QStringLiteral("/api/im/links/%1/claim").arg(encodePathSegment(token)),
        core::linkClaimResultSchema, withBody(QJsonObject {{QStringLiteral("nickname"), nickname}}));
}

QCoro::Task<core::PendingLinkList> ImApi::listPendingLinks(QString groupId)
{
    return m_http.get(
        QStringLiteral("/api/im/groups/%1/pending-links").arg(encodePathSegment(groupId)), core::pendingLinkListSchema);
}

} // namespace kelo::messaging
