/*
 * Serves an update feed from a folder and signs its package. Each request re-reads release.json
 * through readRelease, which checks the version and the package's plain file name. The manifest
 * route combines those fields with this machine's platform key, the package URL under origin and
 * the Base64 of the neighbouring .minisig file. The download route serves any plainly named file
 * from the folder. signPublishedPackage reuses readRelease, turns its HTTP errors into
 * std::runtime_error and writes the signature the manifest route later reads, so until it runs the
 * manifest carries an empty signature.
 */
#include "devserver/UpdateRoutes.h"

#include "devserver/ApiError.h"
#include "devserver/HttpRouter.h"
#include "devserver/UpdateSigning.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSysInfo>
#include <stdexcept>

namespace kelo::devserver {

namespace {

// The client's name for this machine's platform in the manifest.
QString platformKey()
{
    // kernelType gives lower-case names such as "linux" or "winnt", and only winnt and arm64 are
    // renamed: Windows on arm64 gives "windows-aarch64", Linux on x86_64 stays "linux-x86_64".
    QString os = QSysInfo::kernelType();
    if (os == QLatin1String("winnt"))
        os = QStringLiteral("windows");
    QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == QLatin1String("arm64"))
        arch = QStringLiteral("aarch64");
    return os + QLatin1Char('-') + arch;
}

// Rejects empty names, leading dots (hidden files and "..") and both path separators, so
// QDir::filePath always yields a direct child of the folder; names longer than 200 characters are
// refused too.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && name.size() <= 200;
}

QJsonObject readRelease(const QString &updateDir)
{
    // At most 64 KiB is read, so a larger or non-JSON file yields an empty object and fails the
    // checks below.
    QFile file(QDir(updateDir).filePath(QStringLiteral("release.json")));
    if (!file.open(QIODevice::ReadOnly))
        throw ApiError::notFound(QStringLiteral("No update is published"));
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(64 * 1024));
    const QJsonObject release = doc.object();
    // A missing release.json is the client's 404, while one that exists but lacks a string version
    // or a plain file name is answered as a server error.
    if (!release.value(QStringLiteral("version")).isString()
        || !isPlainName(release.value(QStringLiteral("file")).toString()))
        throw ApiError {500, 500, QStringLiteral("release.json needs a version and a plain file name")};
    return release;
}

} // namespace

void addUpdateRoutes(HttpRouter &router, const QString &updateDir, const QString &origin)
{
    router.add("GET", QStringLiteral("/downloads/latest.json"), Access::Public, [updateDir, origin](RequestContext &) {
        // An empty folder setting turns the feed off, and both routes answer 404.
        if (updateDir.isEmpty())
            throw ApiError::notFound(QStringLiteral("No update is published"));
        const QJsonObject release = readRelease(updateDir);
        const QString name = release.value(QStringLiteral("file")).toString();
        QByteArray signature;
        // The signature is optional: when the .minisig file cannot be opened the manifest carries
        // an empty string; at most 4096 bytes are read.
        QFile sig(QDir(updateDir).filePath(name + QStringLiteral(".minisig")));
        if (sig.open(QIODevice::ReadOnly))
            signature = sig.read(4096);
        // The manifest lists a single platform, the one this server runs on, so a client on
        // another platform finds no entry for itself.
        const QJsonObject manifest {
            {QStringLiteral("version"), release.value(QStringLiteral("version"))},
            {QStringLiteral("notes"), release.value(QStringLiteral("notes")).toString()},
            {QStringLiteral("pub_date"), release.value(QStringLiteral("pub_date")).toString()},
            {QStringLiteral("platforms"),
                QJsonObject {{platformKey(),
                    QJsonObject {{QStringLiteral("url"), origin + QStringLiteral("/downloads/") + name},
                        {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())}}}}},
        };
        return Reply::raw(QJsonDocument(manifest).toJson(QJsonDocument::Compact), "application/json");
    });

    // release.json is not consulted here: any plain file name in the folder is served, including
    // release.json and the .minisig files.
    router.add("GET", QStringLiteral("/downloads/{name}"), Access::Public, [updateDir](RequestContext &ctx) {
        const QString name = ctx.param(QStringLiteral("name"));
        if (updateDir.isEmpty() || !isPlainName(name))
            throw ApiError::notFound(QStringLiteral("No such download"));
        QFile file(QDir(updateDir).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw ApiError::notFound(QStringLiteral("No such download"));
        return Reply::raw(file.readAll(), "application/octet-stream");
    });
}

void signPublishedPackage(const QString &updateDir, const UpdateKeyPair &key, qint64 timestamp)
{
    QJsonObject release;
    // ApiError is the HTTP error type; publishing runs outside a request, so its message is
    // rethrown as std::runtime_error.
    try {
        release = readRelease(updateDir);
    } catch (const ApiError &error) {
        throw std::runtime_error(("cannot publish the update: " + error.message()).toStdString());
    }
    const QString package = QDir(updateDir).filePath(release.value(QStringLiteral("file")).toString());
    const auto signature = signFileMinisign(key, package, timestamp);
    if (!signature)
        throw std::runtime_error(("cannot read the update package " + package).toStdString());
    // QSaveFile replaces the target only on commit, so a failed or short write leaves any earlier
    // signature file in place.
    QSaveFile out(package + QStringLiteral(".minisig"));
    if (!out.open(QIODevice::WriteOnly) || out.write(*signature) != signature->size() || !out.commit())
        throw std::runtime_error(("cannot write the signature of " + package).toStdString());
}

} // namespace kelo::devserver
