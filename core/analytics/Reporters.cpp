/*
 * Implements each reporter as one chain of Props calls followed by a send through safeTrack. set()
 * always writes a key, and setIf() writes only when an optional is present. merge() and error()
 * copy keys from another object, so keys written later replace ones written earlier.
 * finiteDuration() drops NaN and infinite durations, which is why the sign-in reporters use it
 * instead of set().
 */
#include "core/analytics/Reporters.h"

#include <cmath>

namespace kelo::core {

namespace {

// A small builder so each reporter reads as its catalogue row.
class Props {
public:
    // QJsonObject::insert replaces an existing key, so the last call for a key wins.
    Props &set(const char *key, const QJsonValue &value)
    {
        m_props.insert(QLatin1String(key), value);
        return *this;
    }
    // T must convert to QJsonValue, as QString, double and bool do; an empty optional leaves the
    // key out entirely rather than writing null.
    template <typename T> Props &setIf(const char *key, const std::optional<T> &value)
    {
        if (value) {
            m_props.insert(QLatin1String(key), QJsonValue(*value));
        }
        return *this;
    }
    Props &merge(const QJsonObject &other)
    {
        // Every key of `other` is copied over, replacing a same-named key that was already set.
        for (auto it = other.begin(); it != other.end(); ++it) {
            m_props.insert(it.key(), it.value());
        }
        return *this;
    }
    // A null exception_ptr adds nothing, so reports of successful work carry no error keys.
    Props &error(const std::exception_ptr &error) { return error ? merge(resolveErrorProps(error)) : *this; }
    Props &finiteDuration(const std::optional<double> &durationMs)
    {
        // For example, 12.5 is written as duration_ms 12.5, while NaN, infinity or an absent value
        // writes no duration_ms at all.
        if (durationMs && std::isfinite(*durationMs)) {
            m_props.insert(QStringLiteral("duration_ms"), *durationMs);
        }
        return *this;
    }
    const QJsonObject &get() const { return m_props; }

private:
    QJsonObject m_props;
};

void send(Analytics &analytics, const char *event, const Props &props)
{
    // Event names are Latin-1 C strings, converted here so every reporter passes the same kind of
    // name to safeTrack.
    analytics.safeTrack(QString::fromLatin1(event), props.get());
}

} // namespace

void reportChatConversationOpen(Analytics &analytics, const ChatConversationOpenReport &r)
{
    // Every field is sent, including a zero message_count or duration_ms.
    send(analytics, AnalyticsEvent::ChatConversationOpen,
        Props()
            .set("conversation_id", r.conversationId)
            .set("warm_cache", r.warmCache)
            .set("message_count", r.messageCount)
            .set("duration_ms", r.durationMs));
}

void reportChatSendClick(Analytics &analytics, const ChatSendClickReport &r)
{
    // The text is never set directly; only the keys that truncateAnalyticsText returns are merged
    // in.
    send(analytics, AnalyticsEvent::ChatMessageSendClick,
        Props()
            .set("conversation_id", r.conversationId)
            .set("client_message_id", r.clientMessageId)
            .merge(truncateAnalyticsText(r.text)));
}

void reportChatSendResult(Analytics &analytics, const ChatSendResultReport &r)
{
    // message_type falls back to "TEXT" when a caller has cleared the field, so the key is never
    // empty. The error keys are merged last and can replace a same-named key written earlier.
    send(analytics, AnalyticsEvent::ChatMessageSendResult,
        Props()
            .set("conversation_id", r.conversationId)
            .set("outcome", r.outcome)
            .set("batch_size", r.batchSize)
            .set("duration_ms", r.durationMs)
            .set("message_type", r.messageType.isEmpty() ? QStringLiteral("TEXT") : r.messageType)
            .setIf("client_message_id", r.clientMessageId)
            .setIf("message_id", r.messageId)
            .setIf("conversation_seq", r.conversationSeq)
            .setIf("deduplicated", r.deduplicated)
            .setIf("is_first_message", r.isFirstMessage)
            .error(r.error));
}

void reportChatSendRetry(Analytics &analytics, const ChatSendRetryReport &r)
{
    send(analytics, AnalyticsEvent::ChatMessageSendRetry,
        Props()
            .set("conversation_id", r.conversationId)
            .set("client_message_id", r.clientMessageId)
            .set("text_length", r.textLength));
}

void reportChatImagePick(Analytics &analytics, const ChatImagePickReport &r)
{
    send(analytics, AnalyticsEvent::ChatImagePick,
        Props().set("conversation_id", r.conversationId).set("source", r.source).set("count", r.count));
}

void reportChatVoiceRecord(Analytics &analytics, const ChatVoiceRecordReport &r)
{
    // duration_ms is left out when the recording has no duration; the error keys come last.
    send(analytics, AnalyticsEvent::ChatVoiceRecord,
        Props()
            .set("conversation_id", r.conversationId)
            .set("outcome", r.outcome)
            .setIf("duration_ms", r.durationMs)
            .error(r.error));
}

// Voice and image uploads share this builder, so both events carry the same keys.
static Props uploadProps(const ChatUploadReport &r)
{
    Props props;
    props.set("conversation_id", r.conversationId)
        .set("client_message_id", r.clientMessageId)
        .set("outcome", r.outcome)
        .set("duration_ms", r.durationMs)
        .error(r.error);
    return props;
}

void reportChatVoiceUpload(Analytics &analytics, const ChatUploadReport &r)
{
    send(analytics, AnalyticsEvent::ChatVoiceUpload, uploadProps(r));
}

void reportChatImageUpload(Analytics &analytics, const ChatUploadReport &r)
{
    send(analytics, AnalyticsEvent::ChatImageUpload, uploadProps(r));
}

void reportChatMessagesReceived(Analytics &analytics, const ChatMessagesReceivedReport &r)
{
    // The three has_* flags and trigger are always sent, even when all are false or empty.
    send(analytics, AnalyticsEvent::ChatMessageReceived,
        Props()
            .set("conversation_id", r.conversationId)
            .set("received_count", r.receivedCount)
            .set("has_ai", r.hasAi)
            .set("has_them", r.hasThem)
            .set("has_me", r.hasMe)
            .set("trigger", r.trigger));
}

void reportChatAiReply(Analytics &analytics, const ChatAiReplyReport &r)
{
    // is_ai_generated and sender_role are fixed values. They are set after the text keys are
    // merged, so they replace any same-named keys that truncateAnalyticsText returned.
    send(analytics, AnalyticsEvent::ChatAiReplyArrived,
        Props()
            .set("conversation_id", r.conversationId)
            .set("message_id", r.messageId)
            .set("conversation_seq", r.conversationSeq)
            .merge(truncateAnalyticsText(r.text))
            .set("is_ai_generated", true)
            .set("sender_role", QStringLiteral("ai"))
            .set("duration_ms", r.durationMs));
}

void reportChatHistoryLoad(Analytics &analytics, const ChatHistoryLoadReport &r)
{
    // before_seq is always sent, including its default of 0. loaded_count and has_more appear only
    // when the report carries them.
    send(analytics, AnalyticsEvent::ChatHistoryLoad,
        Props()
            .set("conversation_id", r.conversationId)
            .set("before_seq", r.beforeSeq)
            .set("outcome", r.outcome)
            .setIf("loaded_count", r.loadedCount)
            .setIf("has_more", r.hasMore)
            .set("duration_ms", r.durationMs)
            .error(r.error));
}

void reportChatSyncFail(Analytics &analytics, const ChatSyncFailReport &r)
{
    // Unlike the other reporters, this one passes the error to resolveErrorProps directly, without
    // the null check that error() performs.
    send(analytics, AnalyticsEvent::ChatMessageSyncFail,
        Props()
            .set("conversation_id", r.conversationId)
            .set("after_seq", r.afterSeq)
            .set("trigger", r.trigger)
            .merge(resolveErrorProps(r.error)));
}

void reportChatEndpointMissing(Analytics &analytics, const ChatEndpointMissingReport &r)
{
    // All four fields are sent unconditionally.
    send(analytics, AnalyticsEvent::ChatSendEndpointMissing,
        Props()
            .set("conversation_id", r.conversationId)
            .set("has_me", r.hasMe)
            .set("has_endpoint", r.hasEndpoint)
            .set("dropped_count", r.droppedCount));
}

void reportLoginSendOtp(Analytics &analytics, const LoginSendOtpReport &r)
{
    // is_resend is always sent; duration_ms passes through finiteDuration.
    send(analytics, AnalyticsEvent::LoginOtpSendResult,
        Props().set("outcome", r.outcome).set("is_resend", r.isResend).finiteDuration(r.durationMs).error(r.error));
}

void reportLoginVerifyOtp(Analytics &analytics, const LoginVerifyOtpReport &r)
{
    // verify_result is written only when the report carries one.
    send(analytics, AnalyticsEvent::LoginOtpVerifyResult,
        Props()
            .set("outcome", r.outcome)
            .setIf("verify_result", r.verifyResult)
            .finiteDuration(r.durationMs)
            .error(r.error));
}

} // namespace kelo::core
