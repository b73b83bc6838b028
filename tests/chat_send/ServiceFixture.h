#pragma once

#include "core/HttpClient.h"
#include "core/session/AuthApi.h"
#include "core/session/AuthSession.h"
#include "messaging/Identity.h"
#include "messaging/ImApi.h"
#include "shell/Async.h"
#include "tests/core/TestHttpServer.h"
#include "tests/support/DevServerProcess.h"

#include <QList>
#include <QString>
#include <memory>

// A devserver with the demo user Mika signed in: an HTTP client that can be cut off from the service
// on demand (it then talks to a port where nothing listens), the requests it made, and Mika's sender
// identity in the island's group conversation.
namespace test_support {

class ServiceFixture {
public:
    ServiceFixture()
        : server({.seedDemo = true})
    {
    }

    // False with a reason in `error` when the service could not be reached or signed in to.
    bool start(QString &error)
    {
        if (!server.start()) {
            error = server.errorString();
            return false;
        }
        const QString origin = server.baseUrl().toString();
        const QString offlineOrigin = QStringLiteral("http://127.0.0.1:%1").arg(refusedPort());
        kelo::core::HttpClientOptions options;
        options.baseUrl = [this, origin, offlineOrigin] { return offline ? offlineOrigin : origin; };
        options.accessToken = [this] { return accessToken; };
        options.onRequestSettled = [this](const kelo::core::RequestReport &report) { requests.append(report); };
        http = std::make_unique<kelo::core::HttpClient>(options);
        try {
            const QString phone = server.demoPhoneNumbers().value(0);
            kelo::session::AuthApi auth(*http);
            kelo::waitFor(auth.sendOtp(phone, kelo::testing::DevServerProcess::areaCode()));
            const auto answer
                = kelo::waitFor(auth.verifyOtp(phone, server.otp(), kelo::testing::DevServerProcess::areaCode()));
            accessToken = kelo::session::toAuthSession(answer).accessToken;
            im = std::make_unique<kelo::messaging::ImApi>(*http);
            endpointId
                = kelo::waitFor(im->upsertEndpoint(kelo::messaging::endpointDeviceInfo("app-send-test"))).endpointId;
            const auto conversations = kelo::waitFor(im->listConversations());
            for (const auto &item : conversations) {
                if (item.conversationType == QLatin1String("GROUP")) {
                    conversationId = item.conversationId;
                }
            }
            if (conversationId.isEmpty() && !conversations.isEmpty()) {
                conversationId = conversations.first().conversationId;
            }
            participantId = kelo::waitFor(im->listParticipants(conversationId)).myParticipantId;
        } catch (const std::exception &failure) {
            error = QString::fromUtf8(failure.what());
            return false;
        }
        requests.clear();
        return !conversationId.isEmpty() && !participantId.isEmpty();
    }

    kelo::messaging::SenderIdentity identity() const { return {conversationId, endpointId, participantId}; }

    // How many requests to `path` (exact, or ending so when `suffix`) have settled.
    int requestsTo(const QString &path, bool suffix = false) const
    {
        int count = 0;
        for (const auto &report : requests) {
            count += (suffix ? report.path.endsWith(path) : report.path == path) ? 1 : 0;
        }
        return count;
    }

    // The conversation's messages from the service (the newest 100).
    QList<kelo::core::ImMessage> serviceMessages() const
    {
        kelo::messaging::FetchMessagesOptions latest;
        latest.limit = 100;
        return kelo::waitFor(im->fetchMessages(conversationId, latest)).items;
    }

    kelo::testing::DevServerProcess server;
    bool offline = false;
    QString accessToken;
    QList<kelo::core::RequestReport> requests;
    std::unique_ptr<kelo::core::HttpClient> http;
    std::unique_ptr<kelo::messaging::ImApi> im;
    QString conversationId;
    QString endpointId;
    QString participantId;
};

inline const QString SEND_BATCH_PATH = QStringLiteral("/api/im/messages/sendBatch");
inline const QString SEND_PATH = QStringLiteral("/api/im/messages/send");

} // namespace test_support
