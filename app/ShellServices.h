#pragma once

#include <memory>

class QQmlEngine;

namespace kelo::core {
class HttpClient;
class LocalStorage;
} // namespace kelo::core
namespace kelo::session {
class AuthStore;
}
namespace kelo::chat {
class GiftRecordsSource;
}
namespace kelo::messaging {
class ConversationsStore;
class GiftStore;
class WalletStore;
} // namespace kelo::messaging

namespace kelo::app {

// Shells as the application runs them: the wallet store (balance and missions), the gift store and
// the gift records, over the island service's requests, following the session and the island list.
class ShellServices {
public:
    struct Deps {
        core::HttpClient &http;
        core::LocalStorage &storage;
        session::AuthStore &authStore;
        messaging::ConversationsStore &conversations;
    };

    // Every dependency must outlive this object.
    explicit ShellServices(Deps deps);
    ~ShellServices();
    ShellServices(const ShellServices &) = delete;
    ShellServices &operator=(const ShellServices &) = delete;

    messaging::WalletStore &wallet();
    messaging::GiftStore &gifts();
    void provideTo(QQmlEngine &engine);

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

} // namespace kelo::app
