/*
 * Registers the phone sign-in, token refresh and account deletion routes on the router, each as a
 * lambda holding its own copy of AuthDeps. Sign-in takes two calls. send-otp records a send time
 * for each normalised phone number and enforces a resend window. verify-otp then checks that
 * record's age and failure count, compares the code with the configured one and, on success, finds
 * or creates the user and returns fresh tokens with the user's islands. Refresh trades a refresh
 * token for a new pair, and deactivation removes the account inside one transaction.
 */
#include "devserver/AuthRoutes.h"

#include "devserver/ApiError.h"
#include "devserver/Clock.h"
#include "devserver/Database.h"
#include "devserver/HttpRouter.h"
#include "devserver/Ids.h"
#include "devserver/JsonInput.h"
#include "devserver/ServerSettings.h"
#include "devserver/TokenService.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace kelo::devserver {

namespace {
constexpr int kMaxCodeAttempts = 5;

// Looks the user up by phone first. Only a new phone reads and bumps the single user_counter row
// and inserts the user, all in one transaction, so the counter and the new row are written
// together.
QString createOrFindUser(Database &db, const QString &phone, qint64 now)
{
    if (const auto existing = db.scalar(QStringLiteral("SELECT user_no FROM users WHERE phone = ?"), {phone}))
        return existing->toString();
    Transaction tx(db);
    const qint64 next = db.scalar(QStringLiteral("SELECT next_no FROM user_counter WHERE id = 1"))->toLongLong();
    db.run(QStringLiteral("UPDATE user_counter SET next_no = next_no + 1 WHERE id = 1"));
    const QString userNo = QString::number(next);
    db.run(QStringLiteral("INSERT INTO users (user_no, phone, created_at) VALUES (?, ?, ?)"), {userNo, phone, now});
    tx.commit();
    return userNo;
}

QJsonObject loginAnswer(AuthDeps &deps, const QString &userNo)
{
    return {{QStringLiteral("status"), QStringLiteral("LOGIN_COMPLETED")},
        {QStringLiteral("accessToken"), deps.tokens.issueAccessToken(userNo)},
        {QStringLiteral("refreshToken"), deps.tokens.issueRefreshToken(userNo)},
        {QStringLiteral("spaces"), deps.spacesOf(userNo)}};
}
} // namespace

// Worked example: area "+86" matches with capture "86", and number "138 0000-0000" loses its
// spaces and dashes to become "13800000000". That passes both the length and the mainland pattern
// and gives "+86 13800000000". Only +86 gets the stricter mobile check, and spaces and dashes are
// removed only from the number.
QString normalisedPhone(const QString &areaCode, const QString &phoneNumber)
{
    static const QRegularExpression area(QStringLiteral("^\\+?([0-9]{1,4})$"));
    static const QRegularExpression number(QStringLiteral("^[0-9]{5,15}$"));
    static const QRegularExpression mainlandMobile(QStringLiteral("^1[3-9][0-9]{9}$"));
    const auto areaMatch = area.match(areaCode.trimmed());
    if (!areaMatch.hasMatch())
        throw ApiError::badRequest(QStringLiteral("The area code must be 1 to 4 digits"));
    QString digits = phoneNumber.trimmed();
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    if (!number.match(digits).hasMatch())
        throw ApiError::badRequest(QStringLiteral("The phone number must be 5 to 15 digits"));
    const QString code = areaMatch.captured(1);
    if (code == QLatin1String("86") && !mainlandMobile.match(digits).hasMatch())
        throw ApiError::badRequest(QStringLiteral("A +86 mobile number has 11 digits and starts with 1"));
    return QStringLiteral("+%1 %2").arg(code, digits);
}

void addAuthRoutes(HttpRouter &router, AuthDeps deps)
{
    router.add("POST", QStringLiteral("/api/auth/send-otp"), Access::Public, [deps](RequestContext &ctx) {
        const QString phone = normalisedPhone(requiredQueryText(ctx.query, QStringLiteral("areaCode"), 8),
            requiredQueryText(ctx.query, QStringLiteral("phoneNumber"), 32));
        const qint64 now = deps.clock.nowMs();
        const auto sentAt = deps.db.scalar(QStringLiteral("SELECT sent_at FROM otp_requests WHERE phone = ?"), {phone});
        if (sentAt && now - sentAt->toLongLong() < deps.settings.otpResendWindowMs) {
            // Rounds the remaining wait up to whole seconds: with a 60000 ms window and 12500 ms
            // elapsed, (47500 + 999) / 1000 gives 48.
            const qint64 wait = (deps.settings.otpResendWindowMs - (now - sentAt->toLongLong()) + 999) / 1000;
            throw ApiError(
                429, 429, QStringLiteral("A code was just sent to this number; try again in %1 s").arg(wait));
        }
        // Replacing the row restarts the send time and clears failed attempts, so each new code
        // gets a fresh allowance.
        deps.db.run(QStringLiteral("INSERT OR REPLACE INTO otp_requests (phone, sent_at, failed_attempts) "
                                   "VALUES (?, ?, 0)"),
            {phone, now});
        // The code itself is never logged: the operator gave it on the command line.
        return Reply::data(QJsonValue::Null);
    });

    // The lambda is mutable because loginAnswer takes AuthDeps by non-const reference.
    router.add("POST", QStringLiteral("/api/auth/verify-otp"), Access::Public, [deps](RequestContext &ctx) mutable {
        const QString phone = normalisedPhone(requiredQueryText(ctx.query, QStringLiteral("areaCode"), 8),
            requiredQueryText(ctx.query, QStringLiteral("phoneNumber"), 32));
        const QString code = requiredQueryText(ctx.query, QStringLiteral("otp"), 16);
        const qint64 now = deps.clock.nowMs();
        QSqlQuery pending
            = deps.db.run(QStringLiteral("SELECT sent_at, failed_attempts FROM otp_requests WHERE phone = ?"), {phone});
        // Three cases count as having no usable code: no row for this phone, a code older than
        // otpLifetimeMs, or a row at kMaxCodeAttempts failures. The last case also covers a code
        // that was already spent.
        if (!pending.next() || now - pending.value(0).toLongLong() > deps.settings.otpLifetimeMs
            || pending.value(1).toInt() >= kMaxCodeAttempts)
            throw ApiError::badRequest(QStringLiteral("Request a new code first"));
        if (!ids::secretsEqual(code.toUtf8(), deps.settings.otpCode.toUtf8())) {
            deps.db.run(QStringLiteral("UPDATE otp_requests SET failed_attempts = failed_attempts + 1 WHERE phone = ?"),
                {phone});
            throw ApiError::badRequest(QStringLiteral("The code is wrong"));
        }
        // The code is spent. The send time stays, so the resend window still holds.
        deps.db.run(
            QStringLiteral("UPDATE otp_requests SET failed_attempts = ? WHERE phone = ?"), {kMaxCodeAttempts, phone});
        const QString userNo = createOrFindUser(deps.db, phone, now);
        return Reply::data(loginAnswer(deps, userNo));
    });

    router.add(
        "POST", QStringLiteral("/api/auth/refresh-access-token"), Access::Public, [deps](RequestContext &ctx) mutable {
            const JsonInput body = JsonInput::fromBody(ctx.body);
            const QString token = body.requiredText(QStringLiteral("refreshToken"), 512);
            // A refused token and a token whose user has since been deleted give the same 400, so
            // the answer does not tell them apart.
            const auto userNo = deps.tokens.consumeRefreshToken(token);
            if (!userNo || !deps.db.scalar(QStringLiteral("SELECT 1 FROM users WHERE user_no = ?"), {*userNo}))
                throw ApiError(400, 400, QStringLiteral("The refresh token was refused"));
            return Reply::data(loginAnswer(deps, *userNo));
        });

    router.add("POST", QStringLiteral("/api/me/deactivate"), Access::Signed, [deps](RequestContext &ctx) {
        const QString userNo = ctx.user();
        // Every step from closing the account to deleting the user row runs under this guard, so a
        // throw in any step rolls back the transaction instead of committing the earlier steps.
        Transaction tx(deps.db);
        deps.closeAccount(userNo);
        deps.tokens.revokeAllFor(userNo);
        deps.db.run(QStringLiteral("DELETE FROM endpoints WHERE user_no = ?"), {userNo});
        deps.db.run(QStringLiteral("DELETE FROM users WHERE user_no = ?"), {userNo});
        tx.commit();
        return Reply::data(QJsonValue::Null);
    });
}

} // namespace kelo::devserver
