/*
 * Implements signed-form uploads into a local storage folder and serves what was stored. The
 * signature route checks the scene and any conversation membership, builds an object key from
 * scene, user, UTC day, random hex and extension, and returns a Base64 policy signed with the
 * token service's HMAC. The storage POST route recomputes that HMAC, then takes the allowed key,
 * uploader and size cap only from the signed policy before writing the file and recording it in
 * the objects table. The GET route serves only keys that have a row there, with the content type
 * recorded at upload.
 */
#include "devserver/UploadRoutes.h"

#include "devserver/ApiError.h"
#include "devserver/Clock.h"
#include "devserver/Database.h"
#include "devserver/HttpRouter.h"
#include "devserver/Ids.h"
#include "devserver/ImService.h"
#include "devserver/JsonInput.h"
#include "devserver/Multipart.h"
#include "devserver/ServerSettings.h"
#include "devserver/TokenService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

namespace kelo::devserver {

namespace {
// This fixed value is sent as accessKeyId and must come back unchanged as the form's
// OSSAccessKeyId field; it carries no secret.
const QString kAccessKeyId = QStringLiteral("kelo-devserver");
const QStringList kScenes {QStringLiteral("message_image"), QStringLiteral("message_audio"),
    QStringLiteral("user_upload"), QStringLiteral("onboarding")};

QString extensionOf(const QString &fileName)
{
    // Keeps a final extension of 1 to 8 letters or digits, lower-cased with its dot: " Photo.JPG "
    // gives ".jpg", "a.tar.gz" gives ".gz", and "notes" or "a.b_c" give nothing.
    static const QRegularExpression ext(QStringLiteral("\\.([A-Za-z0-9]{1,8})$"));
    const auto m = ext.match(fileName.trimmed());
    return m.hasMatch() ? QStringLiteral(".") + m.captured(1).toLower() : QString();
}

// Only media types are served as themselves; anything else is served as opaque bytes.
QByteArray servedContentType(const QByteArray &declared)
{
    static const QRegularExpression media(QStringLiteral("^(image|audio|video)/[a-z0-9.+-]{1,50}$"));
    // Parameters after ';' are dropped and case folded: "Image/PNG; q=1" becomes "image/png",
    // while "image/svg+xml" and non-media types become application/octet-stream.
    const QByteArray type = declared.split(';').first().trimmed().toLower();
    if (media.match(QString::fromLatin1(type)).hasMatch() && type != "image/svg+xml")
        return type;
    return "application/octet-stream";
}

QString storagePath(const ServerSettings &settings, const QString &key)
{
    // canonicalPath is empty when the storage folder does not exist, which is refused rather than
    // resolving keys from the filesystem root. cleanPath folds any ".." segments, so a key that
    // climbs out no longer starts with the root plus a slash; the slash also stops a sibling such
    // as "store2" passing for "store".
    const QString root = QDir(settings.storageDir).canonicalPath();
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + key);
    if (root.isEmpty() || !path.startsWith(root + QLatin1Char('/')))
        throw ApiError::badRequest(QStringLiteral("The object key leaves the storage folder"));
    return path;
}
} // namespace

bool isSafeObjectKey(const QString &key)
{
    // The first segment has no dots; later segments may contain dots but not start with one; there
    // is no leading, doubled or trailing slash.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]+(/[A-Za-z0-9_-][A-Za-z0-9_.-]*)*$"));
    if (key.size() > 300 || !shape.match(key).hasMatch())
        return false;
    // The shape still admits "a/b..c"; any segment containing ".." is refused outright.
    for (const QString &segment : key.split(QLatin1Char('/'))) {
        if (segment.contains(QLatin1String("..")))
            return false;
    }
    return true;
}

void addUploadRoutes(HttpRouter &router, UploadDeps deps)
{
    router.add("GET", QStringLiteral("/api/attachment/oss/signature"), Access::Signed, [deps](RequestContext &ctx) {
        const QString scene = requiredQueryText(ctx.query, QStringLiteral("scene"), 40);
        // The scene becomes the key's first segment, so only the names in kScenes are accepted.
        if (!kScenes.contains(scene))
            throw ApiError::badRequest(QStringLiteral("Unknown upload scene %1").arg(scene));
        const QString fileName = requiredQueryText(ctx.query, QStringLiteral("fileName"), 200);
        // A conversation id is optional; when given, the caller must belong to it, though it does
        // not enter the key or the policy.
        if (const auto conversationId = optionalQueryText(ctx.query, QStringLiteral("conversationId"), 64))
            deps.im.requireMember(*conversationId, ctx.user());
        const qint64 now = deps.clock.nowMs();
        // The day is taken in UTC, and the random hex keeps keys apart when the same user uploads
        // the same file name twice on one day.
        const QString key = QStringLiteral("%1/%2/%3/%4%5")
                                .arg(scene, ctx.user(),
                                    QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).toString(QStringLiteral("yyyyMMdd")),
                                    ids::randomHex(12), extensionOf(fileName));
        // The conditions carry the exact key, a size range from 1 to maxUploadBytes and the
        // uploader's user number, which the storage route records as the owner.
        const QJsonObject policy {{QStringLiteral("expiration"), isoTime(now + deps.settings.uploadPolicyTtlMs)},
            {QStringLiteral("conditions"),
                QJsonArray {QJsonObject {{QStringLiteral("key"), key}},
                    QJsonArray {QStringLiteral("content-length-range"), 1, deps.settings.maxUploadBytes},
                    QJsonObject {{QStringLiteral("uid"), ctx.user()}}}}};
        // The Base64 text itself is what gets signed, so the storage route can check the form
        // field byte for byte before decoding it.
        const QByteArray policyText = QJsonDocument(policy).toJson(QJsonDocument::Compact).toBase64();
        return Reply::data(QJsonObject {{QStringLiteral("host"), deps.origin + QStringLiteral("/storage")},
            {QStringLiteral("objectKey"), key}, {QStringLiteral("policy"), QString::fromLatin1(policyText)},
            {QStringLiteral("signature"), QString::fromLatin1(deps.tokens.sign(policyText).toBase64())},
            {QStringLiteral("accessKeyId"), kAccessKeyId}});
    });

    // Public because the uploader presents the policy and its signature instead of a login; every
    // check below rests on that signature.
    router.add("POST", QStringLiteral("/storage"), Access::Public, [deps](RequestContext &ctx) {
        const QList<FormPart> parts = parseMultipartForm(ctx.header("Content-Type"), ctx.body);
        auto field = [&parts](const QString &name) {
            const FormPart *p = findPart(parts, name);
            if (!p)
                throw ApiError::badRequest(QStringLiteral("The form field `%1` is missing").arg(name));
            return p;
        };
        const QString key = QString::fromUtf8(field(QStringLiteral("key"))->data);
        const QByteArray policyText = field(QStringLiteral("policy"))->data.trimmed();
        const QByteArray signature = field(QStringLiteral("signature"))->data.trimmed();
        const QByteArray accessKey = field(QStringLiteral("OSSAccessKeyId"))->data.trimmed();
        const FormPart *file = field(QStringLiteral("file"));

        // The submitted signature is compared with one recomputed over the submitted policy text,
        // so a policy changed by a single byte is refused with 403.
        if (accessKey != kAccessKeyId.toLatin1()
            || !ids::secretsEqual(signature, deps.tokens.sign(policyText).toBase64()))
            throw ApiError(403, 403, QStringLiteral("The upload signature does not match its policy"));
        // The policy is decoded only after its signature matches; an absent or unparseable
        // expiration counts as expired.
        const QJsonObject policy = QJsonDocument::fromJson(QByteArray::fromBase64(policyText)).object();
        const QDateTime expiration
            = QDateTime::fromString(policy.value(QStringLiteral("expiration")).toString(), Qt::ISODateWithMs);
        if (!expiration.isValid() || expiration.toMSecsSinceEpoch() <= deps.clock.nowMs())
            throw ApiError(403, 403, QStringLiteral("The upload policy has expired"));
        QString allowedKey;
        QString userNo;
        qint64 maxBytes = 0;
        // Conditions are recognised by shape: objects holding key or uid, and a three-element
        // array named content-length-range whose third element is the cap. Without that array
        // maxBytes stays 0 and every file is refused below.
        for (const QJsonValue &c : policy.value(QStringLiteral("conditions")).toArray()) {
            const QJsonObject o = c.toObject();
            if (o.contains(QStringLiteral("key")))
                allowedKey = o.value(QStringLiteral("key")).toString();
            if (o.contains(QStringLiteral("uid")))
                userNo = o.value(QStringLiteral("uid")).toString();
            const QJsonArray range = c.toArray();
            if (range.size() == 3 && range[0].toString() == QLatin1String("content-length-range"))
                maxBytes = range[2].toInteger();
        }
        // The form's key must equal the signed one, and is still checked for shape because
        // storagePath joins it to a real folder.
        if (key != allowedKey)
            throw ApiError(403, 403, QStringLiteral("The object key is not the one the policy allows"));
        if (!isSafeObjectKey(key))
            throw ApiError::badRequest(QStringLiteral("The object key is not a plain relative path"));
        // With a cap of 1048576, a 0-byte or 1048577-byte file is refused with 413 and a
        // 1048576-byte file is accepted.
        if (file->data.isEmpty() || file->data.size() > maxBytes)
            throw ApiError(413, 413, QStringLiteral("The file must be 1 to %1 bytes").arg(maxBytes));

        const QString path = storagePath(deps.settings, key);
        // Creates the scene, user and day folders on first use; QSaveFile then replaces the object
        // at once, and INSERT OR REPLACE lets a repeat upload under the same key update its row.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw std::runtime_error("cannot create the object folder");
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file->data) != file->data.size() || !out.commit())
            throw std::runtime_error("cannot store the object");
        // The row is written only after the file is committed, so an upload that fails to store
        // leaves no row.
        deps.db.run(QStringLiteral("INSERT OR REPLACE INTO objects (object_key, user_no, content_type, size, "
                                   "created_at) VALUES (?, ?, ?, ?, ?)"),
            {key, userNo, QString::fromLatin1(servedContentType(file->contentType)), file->data.size(),
                deps.clock.nowMs()});
        return Reply::data(QJsonObject {{QStringLiteral("objectKey"), key},
            {QStringLiteral("url"), deps.origin + QStringLiteral("/storage/") + key}});
    });

    // The {*key} parameter spans slashes, and the key is checked again because it now comes
    // straight from the URL.
    router.add("GET", QStringLiteral("/storage/{*key}"), Access::Public, [deps](RequestContext &ctx) {
        const QString key = ctx.param(QStringLiteral("key"));
        if (!isSafeObjectKey(key))
            throw ApiError::badRequest(QStringLiteral("The object key is not a plain relative path"));
        // The objects table decides existence: a file in the folder without a row is never served,
        // and the type sent is the one filtered at upload.
        const auto type
            = deps.db.scalar(QStringLiteral("SELECT content_type FROM objects WHERE object_key = ?"), {key});
        if (!type)
            throw ApiError::notFound(QStringLiteral("No such object"));
        QFile file(storagePath(deps.settings, key));
        if (!file.open(QIODevice::ReadOnly))
            throw ApiError::notFound(QStringLiteral("No such object"));
        return Reply::raw(file.readAll(), type->toString().toLatin1());
    });
}

} // namespace kelo::devserver
