#pragma once

#include <QString>
#include <functional>
#include <memory>

class QQmlEngine;

namespace kelo::core {
class HttpClient;
class LocalStorage;
} // namespace kelo::core
namespace kelo::messaging {
class ConversationsStore;
}
namespace kelo::chat {
class AvatarRules;
class CostumeLocalStore;
class OctopusCache;
} // namespace kelo::chat

namespace kelo::app {

// The costume system as the screens reach it: the composed-octopus cache behind the "octo" image
// provider, the costumes saved on this device (reconciled with every conversation list the store
// receives), and the avatar rules that draw costume values as the dressed octopus.
class CostumeServices {
public:
    struct Deps {
        core::LocalStorage &storage;
        messaging::ConversationsStore &conversations;
        core::HttpClient &http;
        std::function<QString()> userNo;
        // Where composed pictures are kept between runs; empty keeps them in memory only.
        QString cacheFolder;
    };

    // Every dependency must outlive this object.
    explicit CostumeServices(Deps deps);
    ~CostumeServices();
    CostumeServices(const CostumeServices &) = delete;
    CostumeServices &operator=(const CostumeServices &) = delete;

    void provideTo(QQmlEngine &engine);
    // "octo-snapshots" in the application's cache location.
    static QString defaultCacheFolder();

    chat::CostumeLocalStore &localStore();
    chat::OctopusCache &cache();

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

} // namespace kelo::app
