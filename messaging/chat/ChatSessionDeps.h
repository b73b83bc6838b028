#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace kelo::core {
class Analytics;
}

namespace kelo::messaging {

class AgentTypingStore;
class ChatDraftStore;
class ChatSessionApi;
class Clock;
class ConversationsStore;
class GroupCountStore;
class ImApi;
class MessageCacheStore;
class MessageUploader;
class RealtimeManager;
class UnsentMessageStore;

// What every chat controller is built from. Everything referenced must outlive the controllers.
struct ChatSessionDeps {
    ChatSessionApi &api; // the open, catch-up, paging and read-mark calls
    ImApi &imApi; // the sending side's calls
    RealtimeManager &realtime;
    MessageCacheStore &cache;
    AgentTypingStore &typing;
    ChatDraftStore &drafts;
    GroupCountStore &groupCount;
    ConversationsStore &conversations;
    core::Analytics &analytics;
    Clock &clock;
    // This device's install id (getOrCreateInstallId over the application's storage); may throw.
    std::function<QString()> installId;
    // The sending side: without an uploader and an unsent-text store, a controller shows and syncs a
    // chat but cannot send. The store is asked for when a controller is created (it is per user;
    // null while nobody is signed in).
    MessageUploader *uploader = nullptr;
    std::function<UnsentMessageStore *()> unsentStore;
};

// Holds the dependencies for controllers created in QML. The composition root creates one and
// hands it to the engine with provideQmlSingleton(engine, &context); a `ChatController {}` declared
// in QML takes its dependencies from there when it completes.
class ChatSessionContext : public QObject {
    Q_OBJECT

public:
    explicit ChatSessionContext(ChatSessionDeps deps, QObject *parent = nullptr)
        : QObject(parent)
        , m_deps(std::move(deps))
    {
    }
    const ChatSessionDeps &deps() const { return m_deps; }

private:
    ChatSessionDeps m_deps;
};

} // namespace kelo::messaging
