#pragma once

#include "core/HttpClient.h"
#include "core/records/ConversationRecords.h"
#include "core/records/MessageRecords.h"
#include "messaging/MessageInputs.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The messaging calls of the service API, over the shared HTTP client. Every call inherits the
// client's behaviour (base URL, bearer token, common query, envelope, 401 handling) and validates
// the unwrapped `data` against its record; a record that fails validation fails the call. Path
// segments taken from arguments are percent-encoded as URI components.
namespace kelo::messaging {

// The cursor and size of a message page. Absent values are left out of the query.
struct FetchMessagesOptions {
    std::optional<double> afterSeq;
    std::optional<double> beforeSeq;
    std::optional<int> limit;
    std::optional<QString> endpointId;
};

// The body of a read mark; the endpoint is omitted while this device is not registered.
struct MarkReadBody {
    QString participantId;
    std::optional<QString> endpointId;
    double readSeq = 0;
};

// This device as a messaging endpoint (see endpointDeviceInfo).
struct EndpointDeviceInfo {
    QString clientType;
    QString installId;
    QString deviceFingerprint;

    QJsonObject toJson() const;
};

class CatchUpFetches;

class ImApi {
public:
    // The client must outlive this object.
    explicit ImApi(core::HttpClient &http);

    QCoro::Task<core::ImEndpointUpsertResponse> upsertEndpoint(EndpointDeviceInfo info);
    QCoro::Task<core::CreateGroupResponse> createGroup(QJsonObject body);
    QCoro::Task<QList<core::ImInboxItem>> listConversations();
    // A fetch after a sequence number (a catch-up) waits while one of the same conversation runs,
    // and shares its request with identical ones asked for meanwhile (see CatchUpFetches).
    QCoro::Task<core::ImMessagePage> fetchMessages(QString conversationId, FetchMessagesOptions options = {});
    QCoro::Task<core::ImMessage> sendTextMessage(SendMessageInput input);
    QCoro::Task<core::ImMessage> sendImageMessage(SendMessageInput input);
    QCoro::Task<core::ImMessage> sendVoiceMessage(SendMessageInput input);
    // One message per item, in item order (the service answers in the order of the entries).
    QCoro::Task<QList<core::ImMessage>> sendBatchMessages(SendBatchInput input);
    QCoro::Task<core::ImMessage> recallMessage(QString messageId, QString operatorEndpointId);
    QCoro::Task<> markRead(QString conversationId, MarkReadBody body);
    QCoro::Task<core::ImParticipantList> listParticipants(QString conversationId);
    QCoro::Task<core::InviteLink> getOrCreateInviteLink(QString groupId);
    QCoro::Task<core::InvitePreview> getInvitePreview(QString code);
    // Sends { nickname: trimmed } only when the trimmed nickname is not empty; otherwise no body.
    QCoro::Task<core::InviteJoinResult> joinByInvite(QString code, QString nickname = {});
    QCoro::Task<core::DisplayNameResult> renameMyDisplayName(QString groupId, QString nickname);
    QCoro::Task<core::DisplayNameResult> updateGroup(QString groupId, QJsonObject patch);
    QCoro::Task<core::LinkPreview> getLinkPreview(QString token);
    QCoro::Task<core::InviteJoinResult> claimByLink(QString token, QString nickname);
    QCoro::Task<core::PendingLinkList> listPendingLinks(QString groupId);

    // The request bodies, exposed for tests and for the sending code that logs nothing.
    static QJsonObject singleSendBody(const SendMessageInput &input);
    static QJsonObject batchSendBody(const SendBatchInput &input);

private:
    core::HttpClient &m_http;
    std::shared_ptr<CatchUpFetches> m_catchUps; // shared by copies (they use the same client)
};

// A path segment written as encodeURIComponent would (keeps A-Z a-z 0-9 - _ . ! ~ * ' ( )).
QString encodePathSegment(const QString &segment);

} // namespace kelo::messaging
