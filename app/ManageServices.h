#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

class QQmlEngine;

namespace kelo::core {
class HttpClient;
}
namespace kelo::messaging {
class ConversationsStore;
class GroupCountStore;
} // namespace kelo::messaging

namespace kelo::app {

// The island settings screens' services over the application's HTTP client and stores.
class ManageServices {
public:
    struct Deps {
        core::HttpClient &http;
        messaging::ConversationsStore &conversations;
        messaging::GroupCountStore &groupCount;
        // The session's island list.
        std::function<QCoro::Task<>()> refreshSpaces;
        // Shares a waiting island's invite by its code; empty: sharing does nothing.
        std::function<void(const QString &code)> shareInvite;
    };

    // Every dependency must outlive this object.
    explicit ManageServices(Deps deps);
    ~ManageServices();
    ManageServices(const ManageServices &) = delete;
    ManageServices &operator=(const ManageServices &) = delete;

    void provideTo(QQmlEngine &engine);

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

} // namespace kelo::app
