/*
 * Builds the chat screens' QML singletons from the messaging stores and the application's
 * callbacks, all held in one Parts object so that they are destroyed together. The constructor
 * moves the callbacks out of Deps into the parts that use them. provideTo then hands four of those
 * parts to a QML engine, and setOpenChatId passes the open chat on to the conversation list.
 */
#include "ChatUiServices.h"

#include "chat/list/ConversationListServices.h"
#include "chat/messages/CardTracker.h"
#include "chat/messages/MessageLinks.h"
#include "chat/screen/ChatIslandServices.h"
#include "core/BuildIdentity.h"
#include "frame/RouteTable.h"
#include "messaging/chat/ChatDraftStore.h"
#include "shell/QmlSingleton.h"

namespace kelo::app {

namespace {

// The composer drafts as the conversation list reads them.
class ChatDraftSource final : public chat::DraftSource {
public:
    explicit ChatDraftSource(messaging::ChatDraftStore &store)
        : m_store(store)
    {
        // Re-emits the store's change signal as the source's own, so the list reads the drafts
        // again whenever the store changes.
        connect(&m_store, &messaging::ChatDraftStore::draftsChanged, this, &DraftSource::draftsChanged);
    }

    QHash<QString, QString> byConversation() const override { return m_store.allDrafts(); }

private:
    messaging::ChatDraftStore &m_store;
};

} // namespace

// Members are built in declaration order, so drafts must stay above list, because listOptions
// stores the address of drafts.
struct ChatUiServices::Parts {
    explicit Parts(Deps deps)
        : drafts(deps.drafts)
        , list(listOptions(deps, drafts))
        , cards(&deps.analytics, [](const QString &link) { return frame::resolveNewPageHref(link); })
        , links(std::move(deps.openUrl))
        , islands(deps.http, QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Gifts/qml/GiftChatFeature.qml")))
    {
    }

    // Moves navigate, openChatHref and switchChat out of deps, so they must not be read from deps
    // afterwards. The stored addresses are those of the referenced stores, not of the parameter,
    // so they stay valid after the constructor returns.
    static chat::ConversationListServices::Options listOptions(Deps &deps, ChatDraftSource &drafts)
    {
        chat::ConversationListServices::Options o;
        o.conversations = &deps.conversations;
        o.i18n = &deps.i18n;
        o.drafts = &drafts;
        o.analytics = &deps.analytics;
        o.navigate = std::move(deps.navigate);
        o.openChatHref = std::move(deps.openChatHref);
        o.switchChat = std::move(deps.switchChat);
        o.debugToolsEnabled = core::DEBUG_TOOLS_ENABLED;
        return o;
    }

    ChatDraftSource drafts;
    chat::ConversationListServices list;
    chat::CardTracker cards;
    chat::MessageLinks links;
    chat::ChatIslandServices islands;
};

ChatUiServices::ChatUiServices(Deps deps)
    : m(std::make_unique<Parts>(std::move(deps)))
{
}

ChatUiServices::~ChatUiServices() = default;

void ChatUiServices::provideTo(QQmlEngine &engine)
{
    provideQmlSingleton(engine, &m->list);
    provideQmlSingleton(engine, &m->cards);
    provideQmlSingleton(engine, &m->links);
    provideQmlSingleton(engine, &m->islands);
}

void ChatUiServices::setOpenChatId(const QString &conversationId)
{
    m->list.setOpenChatId(conversationId);
}

} // namespace kelo::app
