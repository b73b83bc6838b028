#pragma once

#include "core/records/ConversationRecords.h"
#include "core/records/MessageRecords.h"
#include "messaging/ImApi.h"

#include <QCoroTask>
#include <QString>

// The service calls an open chat makes. The application passes ImChatSessionApi; tests wrap it to
// count requests or to fail one.
namespace kelo::messaging {

class ChatSessionApi {
public:
    virtual ~ChatSessionApi() = default;
    virtual QCoro::Task<core::ImEndpointUpsertResponse> upsertEndpoint(EndpointDeviceInfo info) = 0;
    virtual QCoro::Task<core::ImParticipantList> listParticipants(QString conversationId) = 0;
    virtual QCoro::Task<core::ImMessagePage> fetchMessages(QString conversationId, FetchMessagesOptions options) = 0;
    virtual QCoro::Task<> markRead(QString conversationId, MarkReadBody body) = 0;
};

// The calls over the IM API; the API must outlive this object.
class ImChatSessionApi final : public ChatSessionApi {
public:
    explicit ImChatSessionApi(ImApi &im)
        : m_im(im)
    {
    }
    QCoro::Task<core::ImEndpointUpsertResponse> upsertEndpoint(EndpointDeviceInfo info) override
    {
        return m_im.upsertEndpoint(std::move(info));
    }
    QCoro::Task<core::ImParticipantList> listParticipants(QString conversationId) override
    {
        return m_im.listParticipants(std::move(conversationId));
    }
    QCoro::Task<core::ImMessagePage> fetchMessages(QString conversationId, FetchMessagesOptions options) override
    {
        return m_im.fetchMessages(std::move(conversationId), std::move(options));
    }
    QCoro::Task<> markRead(QString conversationId, MarkReadBody body) override
    {
        return m_im.markRead(std::move(conversationId), std::move(body));
    }

private:
    ImApi &m_im;
};

} // namespace kelo::messaging
