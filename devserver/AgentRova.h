#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>

namespace kelo::devserver {

class ImService;
class ReminderService;
class SpaceService;

// Rova, the agent participant of every island. It answers by rules after a short typing delay: always in
// a private chat; in a group when named or asked a question, and otherwise on every third message,
// announcing "ASSISTANT_REPLY_SKIPPED" when it stays quiet. When an island becomes matched it posts the
// first-meet card into the group. "Remind me ..." sets a reminder (see ReminderService).
class AgentRova final : public QObject {
    Q_OBJECT
public:
    AgentRova(ImService &im, SpaceService &spaces, int delayMs, QObject *parent = nullptr);

    // The reply text for a message (exposed for tests of the rules).
    static QString replyFor(
        const QString &messageType, const QString &text, const QString &agentName, const QString &senderName);
    static bool isAddressed(const QString &text, const QString &agentName);
    void postFirstMeetCard(const QString &spaceNo, const QString &groupConversationId);
    // Where "remind me ..." messages go; without one Rova only answers them in words.
    void setReminders(ReminderService *reminders) { m_reminders = reminders; }

private:
    void onMessage(const QJsonObject &message, const QString &senderType);
    void respond(const QString &conversationId);

    ImService &m_im;
    SpaceService &m_spaces;
    int m_delayMs;
    ReminderService *m_reminders = nullptr;
    QHash<QString, QJsonObject> m_pending; // conversation -> latest message awaiting an answer
    QHash<QString, int> m_unaddressed; // group conversation -> unaddressed messages seen
};

} // namespace kelo::devserver
