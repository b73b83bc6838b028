#pragma once

#include "core/records/MessageRecords.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

// Recalling a sent message: at most one request per message id in flight, and the service's answer
// told as what the chat screen shows.
namespace kelo::messaging {

class ImApi;

inline constexpr char RECALL_OK[] = "ok";
inline constexpr char RECALL_EXPIRED[] = "expired"; // the recall window has passed
inline constexpr char RECALL_REJECTED[] = "rejected"; // refused (or not possible yet, or already running)
inline constexpr char RECALL_NETWORK[] = "network"; // no usable answer

// The service's code for a recall after the window has passed.
inline constexpr int RECALL_WINDOW_PASSED_CODE = 43001;

class MessageRecall {
public:
    struct Result {
        QString outcome; // one of the RECALL_ texts
        std::optional<core::ImMessage> message; // the recalled message, with "ok"
    };

    // The API must outlive every recall started here.
    explicit MessageRecall(ImApi &imApi);

    // "rejected" without a request while the endpoint is unknown or a recall of the message runs.
    QCoro::Task<Result> recall(QString messageId, QString operatorEndpointId);

private:
    ImApi &m_imApi;
    // Shared with running recalls, so a late answer never touches a destroyed object.
    std::shared_ptr<QSet<QString>> m_inFlight = std::make_shared<QSet<QString>>();
};

} // namespace kelo::messaging
