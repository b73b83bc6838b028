/*
 * Holds the island requests behind two function slots in Options, plus the QML object that shows a
 * waiting island's invite code. The HttpClient constructor fills the slots with spaces calls,
 * while create() returns an instance stored as a JS engine property named after the class, or else
 * an empty one that finds nothing and reports nothing. ChatInviteCode calls ask() whenever its
 * services, conversation id or waiting flag changes. Each ask raises a generation number, clears
 * the code and starts a detached coroutine whose answer is applied only if no later ask happened
 * meanwhile.
 */
#include "chat/screen/ChatIslandServices.h"

#include "core/spaces/IslandApi.h"
#include "messaging/Identity.h"
#include "shell/Async.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace kelo::chat {

QString waitingInviteCode(const std::optional<spaces::PairStatus> &status, const QString &conversationId)
{
    if (!status || status->status != QLatin1String("PENDING") || !status->inviteCode) {
        return {};
    }
    // A status that names no conversation is accepted; one about conversation "b" when "a" is
    // asked for gives "".
    if (status->conversationId && *status->conversationId != conversationId) {
        return {};
    }
    return status->inviteCode->trimmed();
}

ChatIslandServices::ChatIslandServices(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

ChatIslandServices::ChatIslandServices(core::HttpClient &client, QUrl giftFeatureUrl, QObject *parent)
    : ChatIslandServices(
        Options {[&client](QString conversationId) {
                     // Selects the pair status by conversation id only, leaving the selector's
                     // first field default.
                     return spaces::callKeloPairStatus(client, spaces::PairStatusSelector {{}, conversationId});
                 },
            [&client](QString spaceNo, spaces::GameplayEvent event) {
                return spaces::reportSpaceGameplayEvent(client, std::move(spaceNo), std::move(event));
            },
            std::move(giftFeatureUrl)},
        parent)
{
}

ChatIslandServices *ChatIslandServices::create(QQmlEngine *qml, QJSEngine *js)
{
    // Looks the instance up as a property of the JS engine, named by the class's meta-object name.
    auto *provided = qobject_cast<ChatIslandServices *>(js->property(staticMetaObject.className()).value<QObject *>());
    if (provided != nullptr) {
        // Keeps the QML engine from deleting an object it did not create.
        QJSEngine::setObjectOwnership(provided, QJSEngine::CppOwnership);
        return provided;
    }
    return new ChatIslandServices(Options {}, qml); // no island service: no codes, no reports
}

QCoro::Task<QString> ChatIslandServices::inviteCode(QString conversationId) const
{
    if (!m_options.pairStatus || conversationId.isEmpty()) {
        co_return QString();
    }
    try {
        // The conversation id is held by value, so it stays valid across the suspension.
        const auto status = co_await m_options.pairStatus(conversationId);
        co_return waitingInviteCode(status, conversationId);
    } catch (const std::exception &) {
        co_return QString(); // no code shown; asked again when the chat opens next
    }
}

void ChatIslandServices::reportGuideEntry(const QString &conversationId, const QString &spaceNo) const
{
    if (!m_options.reportGameplay || spaceNo.isEmpty()) {
        return;
    }
    spaces::GameplayEvent event;
    event.conversationId = conversationId;
    event.gameplayType = QStringLiteral("adopt_octopus");
    event.action = QStringLiteral("triggered");
    event.clientEventId = messaging::newClientMessageId();
    // Fire and forget: the empty handler drops any exception from the report.
    startDetached(m_options.reportGameplay(spaceNo, std::move(event)), [](std::exception_ptr) {});
}

void ChatInviteCode::setServices(ChatIslandServices *services)
{
    if (m_services == services) {
        return;
    }
    m_services = services;
    emit inputsChanged();
    ask();
}

void ChatInviteCode::setConversationId(const QString &conversationId)
{
    if (m_conversationId == conversationId) {
        return;
    }
    m_conversationId = conversationId;
    emit inputsChanged();
    ask();
}

void ChatInviteCode::setWaiting(bool waiting)
{
    if (m_waiting == waiting) {
        return;
    }
    m_waiting = waiting;
    emit inputsChanged();
    ask();
}

void ChatInviteCode::setCode(const QString &code)
{
    if (m_code == code) {
        return;
    }
    m_code = code;
    emit codeChanged();
}

void ChatInviteCode::ask()
{
    // Raised before the early return, so even a call that stops asking invalidates an answer still
    // in flight: with generation 3 pending, turning waiting off makes 4 and the answer of 3 is
    // dropped.
    const quint64 generation = ++m_generation;
    setCode({});
    if (!m_waiting || !m_services || m_conversationId.isEmpty()) {
        return;
    }
    const QPointer<ChatInviteCode> self(this);
    // Captureless with by-value parameters, so the coroutine frame owns its copies; QPointers let
    // it notice that either object was destroyed while it was suspended.
    auto run = [](QPointer<ChatInviteCode> self, QPointer<ChatIslandServices> services, QString conversationId,
                   quint64 generation) -> QCoro::Task<> {
        if (!services) {
            co_return;
        }
        const QString code = co_await services->inviteCode(conversationId);
        // The object may have been deleted during the await, or a newer ask may have superseded
        // this one.
        if (self && self->m_generation == generation) {
            self->setCode(code);
        }
    };
    startDetached(run(self, m_services, m_conversationId, generation), [](std::exception_ptr) {});
}

} // namespace kelo::chat
