#pragma once

#include <QString>
#include <functional>
#include <memory>

class QQmlEngine;

namespace kelo::core {
class Analytics;
class HttpClient;
} // namespace kelo::core
namespace kelo::i18n {
class I18n;
}
namespace kelo::messaging {
class ChatDraftStore;
class ConversationsStore;
} // namespace kelo::messaging

namespace kelo::app {

// What the Messages tab and the chat screens need beyond the messaging engine: the list's services
// with the composer drafts, the card tracker with the router's card-link rule, the opener of links
// in messages, and the island requests of a chat (a waiting island's invite code, card reports).
class ChatUiServices {
public:
    struct Deps {
        messaging::ConversationsStore &conversations;
        messaging::ChatDraftStore &drafts;
        const i18n::I18n &i18n;
        core::Analytics &analytics;
        core::HttpClient &http;
        // The router's push.
        std::function<void(const QString &href)> navigate;
        // Opens an address in the system's handler; may throw. Empty: links in messages do nothing.
        std::function<void(const QString &address)> openUrl;
        // The open chat's address, and the move to another chat (the list's Alt+Up/Down).
        std::function<QString()> openChatHref;
        std::function<void(const QString &href)> switchChat;
    };

    // Every dependency must outlive this object.
    explicit ChatUiServices(Deps deps);
    ~ChatUiServices();
    ChatUiServices(const ChatUiServices &) = delete;
    ChatUiServices &operator=(const ChatUiServices &) = delete;

    void provideTo(QQmlEngine &engine);
    // The chat shown beside the list, or "".
    void setOpenChatId(const QString &conversationId);

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

} // namespace kelo::app
