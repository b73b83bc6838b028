#pragma once

#include <QString>
#include <stdexcept>
#include <utility>

namespace kelo::devserver {

// A refusal that reaches the client as an envelope: the HTTP status, the envelope code and a message
// a person can read. Every route throws these; the server turns them into answers.
class ApiError : public std::runtime_error {
public:
    ApiError(int httpStatus, int code, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_httpStatus(httpStatus)
        , m_code(code)
        , m_message(message)
    {
    }

    int httpStatus() const { return m_httpStatus; }
    int code() const { return m_code; }
    QString message() const { return m_message; }

    // The same refusal in Chinese, for refusals a client shows to the person as received.
    ApiError &&inChinese(const QString &message) &&
    {
        m_messageZh = message;
        return std::move(*this);
    }
    // The message in the language the client's system prefers (its `api_lang`, e.g. "zh-CN"): Chinese
    // where the refusal has it, English otherwise.
    QString messageFor(const QString &apiLang) const
    {
        const bool chinese = apiLang.startsWith(QLatin1String("zh"), Qt::CaseInsensitive);
        return chinese && !m_messageZh.isEmpty() ? m_messageZh : m_message;
    }

    static ApiError badRequest(const QString &message) { return {400, 400, message}; }
    static ApiError unauthorized(const QString &message = QStringLiteral("Sign in again"))
    {
        return {401, 401, message};
    }
    static ApiError forbidden(const QString &message) { return {403, 403, message}; }
    static ApiError notFound(const QString &message) { return {404, 404, message}; }
    static ApiError conflict(int code, const QString &message) { return {409, code, message}; }

private:
    int m_httpStatus;
    int m_code;
    QString m_message;
    QString m_messageZh;
};

// Envelope codes of the service's own refusals (besides the HTTP-like 400, 401, 403, 404, 405, 413, 429).
namespace codes {
inline constexpr int IslandLimit = 41001;
inline constexpr int InviteCodeUnknown = 41002;
inline constexpr int OwnIsland = 41003;
inline constexpr int RecallWindowPassed = 43001;
inline constexpr int NotSender = 43002;
// Wallet and gift refusals.
inline constexpr int InsufficientBalance = 42001;
inline constexpr int RequestConflict = 42002;
inline constexpr int SpaceNotFound = 42003;
inline constexpr int NotIslandMember = 42004;
inline constexpr int AgentNotFound = 42005;
inline constexpr int InvalidAmount = 42006;
inline constexpr int TransferDisabled = 42007;
inline constexpr int GiftDisabled = 42008;
inline constexpr int GiftSkuInvalid = 42009;
inline constexpr int GiftCooldown = 42010;
inline constexpr int GiftDailyLimit = 42011;
} // namespace codes

} // namespace kelo::devserver
