#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QQmlEngine;

namespace kelo::core {
class Analytics;
class EnvironmentHolder;
class ErrorReporter;
class HttpClient;
class LocalStorage;
} // namespace kelo::core
namespace kelo::session {
class AuthStore;
}
namespace kelo::i18n {
class I18n;
}
namespace kelo::messaging {
class DesktopShellPort;
class GroupCountStore;
class ChatDraftStore;
class ConversationsStore;
class RealtimeManager;
class AttachmentUploader;
} // namespace kelo::messaging

namespace kelo::app {

// The messaging engine as the application runs it: the island list and conversations, the realtime
// connection kept in step with the session and the window, desktop notifications and the badge, and
// what every open chat is built from (the message cache, typing, drafts, unsent texts, uploads).
class MessagingServices : public QObject {
    Q_OBJECT

public:
    struct Deps {
        core::HttpClient &http;
        core::LocalStorage &storage;
        session::AuthStore &authStore;
        core::EnvironmentHolder &environment;
        core::Analytics &analytics;
        core::ErrorReporter &errorReporter;
        const i18n::I18n &i18n;
        // Notifications, badge and links; null runs without them (tests).
        messaging::DesktopShellPort *shell = nullptr;
        // The realtime connection's address in place of the environment's (tests only).
        std::optional<QString> wsUrl = std::nullopt;
    };

    // Every dependency must outlive this object.
    explicit MessagingServices(Deps deps, QObject *parent = nullptr);
    ~MessagingServices() override;

    messaging::GroupCountStore &groupCount();
    messaging::ConversationsStore &conversations();
    messaging::RealtimeManager &realtime();
    messaging::ChatDraftStore &drafts();
    messaging::AttachmentUploader &uploader();

    void provideTo(QQmlEngine &engine);

    // The window's state changed (Qt::ApplicationState).
    void setApplicationState(int state);
    // A desktop notification shown with `tag` was clicked.
    void onNotificationActivated(const QString &tag);

signals:
    // Bring the window to the front and show this chat.
    void openChatRequested(const QString &href);

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

// The route of a conversation's chat.
QString chatHref(const QString &conversationId, bool isDm);

} // namespace kelo::app
