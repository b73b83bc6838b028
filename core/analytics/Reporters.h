/*
 * Declares one plain report struct per reporter function; a caller fills a struct and hands it
 * over, and the reporter decides which fields become event keys. Defaulted members let callers
 * fill only the fields they know. Members of type std::optional are written only when present. A
 * member of type std::exception_ptr left null means the event carries no error keys.
 */
#pragma once

#include "core/analytics/Analytics.h"

#include <QString>
#include <exception>
#include <optional>

// Reporters of the chat and sign-in flows: each maps its inputs to one catalogue event. Optional
// inputs are left out when absent; an `error` adds error_code and error_message. None throws.
namespace kelo::core {

struct ChatConversationOpenReport {
    QString conversationId;
    bool warmCache = false;
    qint64 messageCount = 0;
    qint64 durationMs = 0;
};
void reportChatConversationOpen(Analytics &analytics, const ChatConversationOpenReport &report);

struct ChatSendClickReport {
    QString conversationId;
    QString clientMessageId;
    QString text; // sent cut to ANALYTICS_TEXT_MAX_CHARS
};
void reportChatSendClick(Analytics &analytics, const ChatSendClickReport &report);

struct ChatSendResultReport {
    QString conversationId;
    QString outcome; // "success" or "fail"
    // The batch size is 1 unless the send covered several messages at once.
    qint64 batchSize = 1;
    qint64 durationMs = 0;
    // The reporter also maps an empty message type to "TEXT", so clearing this field still reports
    // "TEXT".
    QString messageType = QStringLiteral("TEXT");
    std::optional<QString> clientMessageId;
    std::optional<QString> messageId;
    // This is optional, so a result without a sequence number sends no conversation_seq key.
    std::optional<double> conversationSeq;
    std::optional<bool> deduplicated;
    std::optional<bool> isFirstMessage;
    // Null for a send that did not fail; when set, the reporter merges the keys from
    // resolveErrorProps.
    std::exception_ptr error;
};
void reportChatSendResult(Analytics &analytics, const ChatSendResultReport &report);

struct ChatSendRetryReport {
    QString conversationId;
    QString clientMessageId;
    // Only the length of the retried text is reported, never the text itself.
    qint64 textLength = 0;
};
void reportChatSendRetry(Analytics &analytics, const ChatSendRetryReport &report);

struct ChatImagePickReport {
    QString conversationId;
    QString source; // "picker", "paste", ...
    qint64 count = 0;
};
void reportChatImagePick(Analytics &analytics, const ChatImagePickReport &report);

struct ChatVoiceRecordReport {
    QString conversationId;
    QString outcome;
    // When the recording has no duration, the event carries no duration_ms key.
    std::optional<qint64> durationMs;
    std::exception_ptr error;
};
void reportChatVoiceRecord(Analytics &analytics, const ChatVoiceRecordReport &report);

struct ChatUploadReport {
    QString conversationId;
    QString clientMessageId;
    QString outcome;
    // Both upload events always send this, even when it is 0.
    qint64 durationMs = 0;
    std::exception_ptr error;
};
void reportChatVoiceUpload(Analytics &analytics, const ChatUploadReport &report);
void reportChatImageUpload(Analytics &analytics, const ChatUploadReport &report);

struct ChatMessagesReceivedReport {
    QString conversationId;
    qint64 receivedCount = 0;
    bool hasAi = false;
    bool hasThem = false;
    bool hasMe = false;
    QString trigger; // "realtime", "poll", ...
};
void reportChatMessagesReceived(Analytics &analytics, const ChatMessagesReceivedReport &report);

struct ChatAiReplyReport {
    QString conversationId;
    QString messageId;
    // Sent as a JSON number, along with the fixed AI markers that the reporter adds.
    double conversationSeq = 0;
    QString text; // sent cut to ANALYTICS_TEXT_MAX_CHARS
    qint64 durationMs = 0;
};
void reportChatAiReply(Analytics &analytics, const ChatAiReplyReport &report);

struct ChatHistoryLoadReport {
    QString conversationId;
    // Always sent; the default 0 is reported as before_seq 0.
    double beforeSeq = 0;
    QString outcome;
    // Either optional left empty drops its key from the event.
    std::optional<qint64> loadedCount;
    std::optional<bool> hasMore;
    qint64 durationMs = 0;
    std::exception_ptr error;
};
void reportChatHistoryLoad(Analytics &analytics, const ChatHistoryLoadReport &report);

struct ChatSyncFailReport {
    QString conversationId;
    double afterSeq = 0;
    QString trigger;
    // This error is passed on without a null check, unlike the errors of the other reports.
    std::exception_ptr error;
};
void reportChatSyncFail(Analytics &analytics, const ChatSyncFailReport &report);

struct ChatEndpointMissingReport {
    QString conversationId;
    bool hasMe = false;
    bool hasEndpoint = false;
    // The dropped count is always sent, even when it is 0.
    qint64 droppedCount = 0;
};
void reportChatEndpointMissing(Analytics &analytics, const ChatEndpointMissingReport &report);

struct LoginSendOtpReport {
    QString outcome;
    bool isResend = false;
    std::optional<double> durationMs; // left out unless finite
    std::exception_ptr error;
};
void reportLoginSendOtp(Analytics &analytics, const LoginSendOtpReport &report);

struct LoginVerifyOtpReport {
    QString outcome;
    std::optional<QString> verifyResult; // "completed" on success
    std::optional<double> durationMs; // left out unless finite
    std::exception_ptr error;
};
void reportLoginVerifyOtp(Analytics &analytics, const LoginVerifyOtpReport &report);

} // namespace kelo::core
