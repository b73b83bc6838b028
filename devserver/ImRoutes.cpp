/*
 * Registers the HTTP handlers for the messaging API on a router, and every one of them requires a
 * signed request. Each handler checks its JSON body or query string through the JsonInput helpers,
 * which throw ApiError on bad input. It then passes the checked values and the caller's user from
 * the request context to ImService and wraps the result with Reply::data. Every handler captures
 * the service by reference, so the service must outlive the router.
 */
#include "devserver/ImRoutes.h"

#include "devserver/ApiError.h"
#include "devserver/Clock.h"
#include "devserver/HttpRouter.h"
#include "devserver/ImService.h"
#include "devserver/JsonInput.h"

#include <QDateTime>

namespace kelo::devserver {

namespace {
// Upper bound on how many entries one sendBatch request may carry; requiredArray rejects both an
// empty list and a list longer than this.
constexpr int kMaxBatch = 20;
}

// Route order here is registration order only; each lambda holds a reference to im, not a copy.
void addImRoutes(HttpRouter &router, ImService &im)
{
    router.add("POST", QStringLiteral("/api/im/endpoints/upsert"), Access::Signed, [&im](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body);
        const QString installId = body.requiredText(QStringLiteral("installId"), 100);
        // optionalText returns nothing for a missing, null or blank field, so any of those falls
        // back to "WEB".
        const QString clientType = body.optionalText(QStringLiteral("clientType"), 20).value_or(QStringLiteral("WEB"));
        const QString fingerprint = body.optionalText(QStringLiteral("deviceFingerprint"), 200).value_or(QString());
        const QString id = im.upsertEndpoint(ctx.user(), installId, clientType, fingerprint);
        // The status is always the literal "ACTIVE", and serverTime is read from the system clock
        // via QDateTime.
        return Reply::data(
            QJsonObject {{QStringLiteral("endpointId"), id}, {QStringLiteral("status"), QStringLiteral("ACTIVE")},
                {QStringLiteral("serverTime"), isoTime(QDateTime::currentMSecsSinceEpoch())}});
    });

    router.add("GET", QStringLiteral("/api/im/conversations"), Access::Signed,
        [&im](RequestContext &ctx) { return Reply::data(im.inbox(ctx.user())); });

    router.add(
        "GET", QStringLiteral("/api/im/conversations/{id}/messages"), Access::Signed, [&im](RequestContext &ctx) {
            // Upper bound accepted for both afterSeq and beforeSeq; a value outside 0..maxSeq is
            // refused as a bad request.
            constexpr qint64 maxSeq = 1LL << 50;
            const auto after = optionalQueryInteger(ctx.query, QStringLiteral("afterSeq"), 0, maxSeq);
            const auto before = optionalQueryInteger(ctx.query, QStringLiteral("beforeSeq"), 0, maxSeq);
            // Any limit from 1 to 1000000 passes the check but is then capped: a missing limit
            // becomes 50, limit=500 becomes min(500, 100) = 100, and limit=30 stays 30.
            const auto limit = optionalQueryInteger(ctx.query, QStringLiteral("limit"), 1, 1000000);
            optionalQueryText(ctx.query, QStringLiteral("endpointId"), 64);
            return Reply::data(im.fetchMessages(ctx.user(), ctx.param(QStringLiteral("id")), after, before,
                static_cast<int>(std::min<qint64>(limit.value_or(50), 100))));
        });

    router.add(
        "GET", QStringLiteral("/api/im/conversations/{id}/participants"), Access::Signed, [&im](RequestContext &ctx) {
            return Reply::data(im.participantList(ctx.user(), ctx.param(QStringLiteral("id"))));
        });

    router.add("POST", QStringLiteral("/api/im/conversations/{id}/read"), Access::Signed, [&im](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body);
        const QString participantId = body.requiredText(QStringLiteral("participantId"), 64);
        // The read position must be a whole number in 0..2^50; a fractional or out-of-range value
        // is refused before markRead runs.
        const qint64 readSeq = body.requiredInteger(QStringLiteral("readSeq"), 0, 1LL << 50);
        body.optionalText(QStringLiteral("endpointId"), 64);
        im.markRead(ctx.user(), ctx.param(QStringLiteral("id")), participantId, readSeq);
        return Reply::data(QJsonValue::Null);
    });

    router.add("POST", QStringLiteral("/api/im/messages/send"), Access::Signed, [&im](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body);
        return Reply::data(im.send(ctx.user(), ImService::parseSendInput(body.object())));
    });

    router.add("POST", QStringLiteral("/api/im/messages/sendBatch"), Access::Signed, [&im](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body);
        // Every entry is parsed before anything is sent, so one malformed entry rejects the whole
        // batch and sendBatch is never called.
        const QJsonArray entries = body.requiredArray(QStringLiteral("messages"), kMaxBatch);
        QList<ImService::SendInput> inputs;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (!entries[i].isObject())
                throw ApiError::badRequest(QStringLiteral("`messages[%1]` must be an object").arg(i));
            try {
                inputs.append(ImService::parseSendInput(entries[i].toObject()));
            } catch (const ApiError &error) {
                // Rethrows with the same HTTP status and code but prefixes the entry index, e.g. a
                // failure in the fourth entry reads "messages[3]: ...".
                throw ApiError(
                    error.httpStatus(), error.code(), QStringLiteral("messages[%1]: %2").arg(i).arg(error.message()));
            }
        }
        return Reply::data(im.sendBatch(ctx.user(), inputs));
    });

    router.add("POST", QStringLiteral("/api/im/messages/{id}/recall"), Access::Signed, [&im](RequestContext &ctx) {
        // Passing true lets an empty or whitespace-only body stand for an empty object, so a
        // recall can be posted without a body.
        const JsonInput body = JsonInput::fromBody(ctx.body, true);
        body.optionalText(QStringLiteral("operatorEndpointId"), 64);
        return Reply::data(im.recall(ctx.user(), ctx.param(QStringLiteral("id"))));
    });
}

} // namespace kelo::devserver
