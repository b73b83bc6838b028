/*
 * Holds the Messages tab's service set, aborts at construction without a conversations store and
 * dictionaries, and tracks which conversation is open beside the list.
 */
#include "chat/list/ConversationListServices.h"

#include "shell/QmlSingleton.h"

namespace kelo::chat {

ConversationListServices::ConversationListServices(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Controllers dereference both pointers without checks, relying on this abort.
    if (m_options.conversations == nullptr || m_options.i18n == nullptr) {
        qFatal("ConversationListServices needs the conversations store and the dictionaries");
    }
}

ConversationListServices *ConversationListServices::create(QQmlEngine *, QJSEngine *engine)
{
    return kelo::qmlSingletonFrom<ConversationListServices>(engine);
}

void ConversationListServices::setOpenChatId(const QString &conversationId)
{
    // An unchanged id emits nothing, so controllers do not recompute their chat position.
    if (m_openChatId == conversationId) {
        return;
    }
    m_openChatId = conversationId;
    emit openChatIdChanged();
}

} // namespace kelo::chat
