/*
 * Registers the small routes that belong to no larger service: a liveness probe, the launch
 * configuration, feedback from signed or anonymous callers, and reading and editing the caller's
 * profile. Each handler is a lambda that keeps references to the database and clock, so both must
 * outlive the router. The profile read and the profile update both answer through profileOf, so
 * they return the same shape.
 */
#include "devserver/MiscRoutes.h"

#include "devserver/ApiError.h"
#include "devserver/Clock.h"
#include "devserver/Database.h"
#include "devserver/HttpRouter.h"
#include "devserver/JsonInput.h"

namespace kelo::devserver {

namespace {
// Builds the profile from the users row, with userId and accountNo both set to the user number.
// When no row matches, only those two fields come back. A null nickname or avatar is left out
// rather than sent as null.
QJsonObject profileOf(Database &db, const QString &userNo)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT nickname, avatar FROM users WHERE user_no = ?"), {userNo});
    QJsonObject profile {{QStringLiteral("userId"), userNo}, {QStringLiteral("accountNo"), userNo}};
    if (q.next()) {
        if (!q.value(0).isNull())
            profile.insert(QStringLiteral("nickname"), q.value(0).toString());
        if (!q.value(1).isNull())
            profile.insert(QStringLiteral("avatar"), q.value(1).toString());
    }
    return profile;
}
} // namespace

void addMiscRoutes(HttpRouter &router, Database &db, const Clock &clock, QJsonObject launchConfig)
{
    // Liveness for probes (the client's developer tools): a raw answer, no envelope.
    router.add("GET", QStringLiteral("/health"), Access::Public,
        [](RequestContext &) { return Reply::raw(QByteArrayLiteral(R"({"status":"ok"})"), "application/json"); });

    // launchConfig is copied into the lambda when the route is registered, so later changes to the
    // caller's object are not seen.
    router.add("GET", QStringLiteral("/api/launch"), Access::Public,
        [launchConfig](RequestContext &) { return Reply::data(launchConfig); });

    // Access is optional. A signed caller's user number is stored, while an anonymous caller is
    // stored as SQL null, as is an absent category. Content may be up to 2000 characters and
    // category up to 40.
    router.add("POST", QStringLiteral("/api/feedback/submit"), Access::Optional, [&db, &clock](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body);
        const QString content = body.requiredText(QStringLiteral("content"), 2000);
        const auto category = body.optionalText(QStringLiteral("category"), 40);
        db.run(QStringLiteral("INSERT INTO feedback (user_no, content, category, created_at) VALUES (?, ?, ?, ?)"),
            {ctx.userNo ? QVariant(*ctx.userNo) : QVariant(), content, category ? QVariant(*category) : QVariant(),
                clock.nowMs()});
        return Reply::data(QJsonValue::Null);
    });

    router.add("GET", QStringLiteral("/api/user/info"), Access::Signed,
        [&db](RequestContext &ctx) { return Reply::data(profileOf(db, ctx.user())); });

    router.add("PUT", QStringLiteral("/api/user/update-info"), Access::Signed, [&db](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body);
        const auto nickname = body.optionalText(QStringLiteral("nickname"), 20);
        const auto avatar = body.optionalText(QStringLiteral("avatar"), 500);
        // Each field is written only when it is given and non-empty. Sending neither leaves the
        // row untouched and still returns the current profile.
        if (nickname)
            db.run(QStringLiteral("UPDATE users SET nickname = ? WHERE user_no = ?"), {*nickname, ctx.user()});
        if (avatar)
            db.run(QStringLiteral("UPDATE users SET avatar = ? WHERE user_no = ?"), {*avatar, ctx.user()});
        return Reply::data(profileOf(db, ctx.user()));
    });
}

} // namespace kelo::devserver
