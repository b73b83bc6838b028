/*
 * Implements the updater's steps, which share one pending offer. check fetches and parses the
 * manifest and, only for a strictly newer version, stores a Pending with a fresh rid. download
 * looks that offer up by rid, streams the package into a temporary file in the target's folder,
 * fsyncs it, verifies its minisign signature and attaches the file to the offer. install needs
 * that verified file: it keeps the current executable as the previous version, renames the new
 * file over the target and drops the offer. m_busy allows one download at a time, and each check
 * replaces the offer, so an older rid then fails.
 */
#include "Updater.h"

#include "../AppManifest.h"
#include "../ShellBridge.h"
#include "../ShellError.h"
#include "../update/Minisign.h"
#include "../update/Transfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryFile>
#include <kelo/BuildSettings.h>
#include <kelo/UpdateKey.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kelo::shell {

namespace {

// The command names are used both to register the bridge commands and as the command and message
// prefix of every ShellError thrown here.
constexpr char kCheck[] = "plugin:updater|check";
constexpr char kDownload[] = "plugin:updater|download";
constexpr char kInstall[] = "plugin:updater|install";
constexpr char kDownloadAndInstall[] = "plugin:updater|download_and_install";

// Throws a ShellError for `command` whose message is "command: why", e.g. fail(kCheck, "x") gives
// "plugin:updater|check: x"; being noreturn, callers may rely on nothing after it running.
[[noreturn]] void fail(const char *command, const QString &why)
{
    throw ShellError(QString::fromLatin1(command), QStringLiteral("%1: %2").arg(QLatin1String(command), why));
}

// Reads errno when called, so it must run straight after the failing system call, before another
// call can change errno.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// An fsync on the directory makes a rename inside it durable; returns false when the directory
// cannot be opened or synced, and install ignores the result.
bool syncDirectory(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The executable itself, through a symbolic link (a launcher link in ~/.local/bin) to its file.
QString resolvedTarget(const QString &path)
{
    // canonicalFilePath resolves links but is empty when the file does not exist; the absolute
    // path is then used, so a missing target still gives a usable path.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

// The single offer made by check; rid is the handle the interface passes back to download and
// install.
struct Updater::Pending {
    int rid = 0;
    UpdateRelease release;
    std::unique_ptr<QTemporaryFile> verified; // the downloaded package once its signature verified
};

UpdaterOptions UpdaterOptions::fromBuild()
{
    // Loopback http is allowed only in the "local" build profile; with no QCoreApplication the
    // target stays empty and download refuses.
    UpdaterOptions o;
    o.endpoint = QUrl(QString::fromUtf8(build::kUpdateEndpoint));
    o.publicKey = QString::fromLatin1(build::kUpdatePubkey);
    o.currentVersion = AppManifest::version();
    o.targetPath = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    o.allowLoopbackHttp = QLatin1String(build::kProfile) == QLatin1String("local");
    return o;
}

Updater::Updater(UpdaterOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Resolved once here, so rename in install replaces the real executable; renaming onto a
    // symbolic link would replace only the link.
    if (!m_options.targetPath.isEmpty()) {
        m_options.targetPath = resolvedTarget(m_options.targetPath);
    }
}

Updater::~Updater() = default;

void Updater::registerWith(ShellBridge &bridge)
{
    // A missing or non-numeric rid becomes -1, which never matches an offer because m_nextRid
    // starts at 1 and only increases.
    const auto ridOf = [](const QJsonObject &args) { return args.value(QLatin1String("rid")).toInt(-1); };
    bridge.registerCommand(
        QString::fromLatin1(kCheck), [this](const QJsonObject &) -> QCoro::Task<QJsonValue> { return check(); });
    bridge.registerCommand(
        QString::fromLatin1(kDownload), [this, ridOf](const QJsonObject &args) -> QCoro::Task<QJsonValue> {
            co_await download(ridOf(args));
            co_return QJsonValue();
        });
    bridge.registerCommand(
        QString::fromLatin1(kInstall), [this, ridOf](const QJsonObject &args) -> QCoro::Task<QJsonValue> {
            // install is synchronous; a ShellError it throws propagates through this task like a
            // failed download.
            install(ridOf(args));
            co_return QJsonValue();
        });
    bridge.registerCommand(
        QString::fromLatin1(kDownloadAndInstall), [this, ridOf](const QJsonObject &args) -> QCoro::Task<QJsonValue> {
            // Both steps use the same rid, and install runs only when download returned without
            // throwing.
            const int rid = ridOf(args);
            co_await download(rid);
            install(rid);
            co_return QJsonValue();
        });
}

QCoro::Task<QJsonValue> Updater::check()
{
    if (m_options.endpoint.isEmpty() || m_options.publicKey.isEmpty()) {
        fail(kCheck, QStringLiteral("updates are not configured in this build"));
    }
    // The running version is parsed before any network traffic, so a malformed version fails
    // without a request.
    const auto current = Semver::parse(m_options.currentVersion);
    if (!current) {
        fail(kCheck, QStringLiteral("the running version is not a semantic version"));
    }
    QByteArray manifest;
    try {
        // The manifest is capped by maxManifestBytes; this sink always accepts, so only the cap,
        // time-out or HTTP status can stop it.
        co_await transfer(m_network, m_options.endpoint,
            {m_options.maxManifestBytes, m_options.idleTimeoutMs, m_options.allowLoopbackHttp},
            [&manifest](const QByteArray &chunk) {
                manifest.append(chunk);
                return true;
            });
    } catch (const std::runtime_error &error) {
        fail(kCheck, QString::fromStdString(error.what()));
    }
    UpdateRelease release;
    try {
        // Manifest errors, like transfer errors above, are rethrown as ShellError with the check
        // command's prefix.
        release = parseUpdateManifest(manifest, m_options.platform, m_options.allowLoopbackHttp);
    } catch (const std::runtime_error &error) {
        fail(kCheck, QString::fromStdString(error.what()));
    }
    // Only a strictly newer version: an older signed package must never replace this one.
    if (!(*current < release.version)) {
        // An equal or older release clears the offer, so a rid from an earlier check can no longer
        // be downloaded; e.g. current 1.2.0 with release 1.2.0 or 1.2.0-rc.1 answers null.
        m_pending.reset();
        co_return QJsonValue(QJsonValue::Null);
    }
    auto pending = std::make_unique<Pending>();
    pending->rid = m_nextRid++;
    pending->release = release;
    // Replacing the offer drops the previous Pending, together with any verified file it held,
    // which its QTemporaryFile removes.
    m_pending = std::move(pending);
    co_return QJsonObject {{QStringLiteral("version"), release.version.toString()},
        {QStringLiteral("body"), release.notes}, {QStringLiteral("date"), release.pubDate},
        {QStringLiteral("currentVersion"), m_options.currentVersion}, {QStringLiteral("rid"), m_pending->rid}};
}

Updater::Pending &Updater::pending(int rid, const QString &command)
{
    // Fails when there is no offer or `rid` belongs to an older one.
    if (!m_pending || m_pending->rid != rid) {
        throw ShellError(command, QStringLiteral("%1: no such update (check again)").arg(command));
    }
    return *m_pending;
}

QCoro::Task<> Updater::download(int rid)
{
    // This reference is valid only until the first co_await; a check during the download can
    // replace m_pending, so everything needed later is copied first.
    Pending &update = pending(rid, QString::fromLatin1(kDownload));
    if (m_busy) {
        fail(kDownload, QStringLiteral("an update is already being downloaded"));
    }
    // The key and signature are parsed before any download, so a broken key or signature costs no
    // traffic.
    const auto key = minisign::parsePublicKey(m_options.publicKey);
    if (!key) {
        fail(kDownload, QStringLiteral("this build's update key is not a minisign public key"));
    }
    const auto signature = minisign::parseSignature(update.release.signatureFile);
    if (!signature) {
        fail(kDownload, QStringLiteral("the package's signature is not a minisign signature"));
    }
    if (m_options.targetPath.isEmpty()) {
        fail(kDownload, QStringLiteral("the installed program could not be found"));
    }
    const QString folder = QFileInfo(m_options.targetPath).absolutePath();
    // The temporary file sits in the target's own folder so that rename at install stays within
    // one filesystem; QTemporaryFile replaces the XXXXXX with unique characters.
    auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral(".kelo-update-XXXXXX")));
    if (!file->open()) {
        fail(kDownload,
            QStringLiteral("cannot write to %1 (%2); install the new version from the website")
                .arg(folder, file->errorString()));
    }
    m_busy = true;
    // Busy resets m_busy on every exit of the coroutine, including each fail() and destruction of
    // a suspended frame; it is set only after the checks above, which therefore never leave it
    // set.
    struct Busy {
        bool &flag;
        ~Busy() { flag = false; }
    } busy {m_busy};
    const int expectedRid = update.rid;
    const QUrl url = update.release.url;
    QTemporaryFile *out = file.get();
    try {
        // A short write makes the sink return false, which aborts the transfer; progress totals
        // are -1 when the server sent no Content-Length.
        co_await transfer(
            m_network, url, {m_options.maxPackageBytes, m_options.idleTimeoutMs, m_options.allowLoopbackHttp},
            [out](const QByteArray &chunk) { return out->write(chunk) == chunk.size(); },
            [this](qint64 received, qint64 total) { emit downloadProgress(received, total); });
    } catch (const std::runtime_error &error) {
        fail(kDownload, QString::fromStdString(error.what()));
    }
    // Flush moves Qt's buffer to the file, fsync puts it on disk, and seek(0) is needed because
    // verifyDevice reads from the current position.
    if (!out->flush() || ::fsync(out->handle()) != 0 || !out->seek(0)) {
        fail(kDownload, QStringLiteral("the package could not be saved: %1").arg(systemError()));
    }
    // The package cap also bounds the in-memory read of the unhashed signature form.
    if (const auto refused = minisign::verifyDevice(*key, *signature, *out, m_options.maxPackageBytes)) {
        fail(kDownload, QStringLiteral("refused: %1").arg(*refused));
    }
    // Another check may have replaced the offer while the package was downloading.
    if (!m_pending || m_pending->rid != expectedRid) {
        fail(kDownload, QStringLiteral("the update changed while it was downloading"));
    }
    // Moving the file into the offer keeps it alive; otherwise it would be destroyed, and removed,
    // when this coroutine ends.
    m_pending->verified = std::move(file);
}

void Updater::install(int rid)
{
    Pending &update = pending(rid, QString::fromLatin1(kInstall));
    if (!update.verified) {
        fail(kInstall, QStringLiteral("the update has not been downloaded and verified"));
    }
    QTemporaryFile &file = *update.verified;
    const QString target = m_options.targetPath;
    const QString previous = previousPathFor(target);
    // Mode 0755: owner read, write and execute, group and others read and execute; fsync puts the
    // new mode on disk before the rename.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther)
        || ::fsync(file.handle()) != 0) {
        fail(kInstall, QStringLiteral("the package could not be made executable: %1").arg(systemError()));
    }
    // The running version stays beside the new one until the new one has started.
    const QByteArray targetName = QFile::encodeName(target);
    // A stale previous file is unlinked first because link() fails when its destination exists; a
    // hard link shares the running file's inode, and a copy is the fallback when linking fails.
    const QByteArray previousName = QFile::encodeName(previous);
    const bool hadTarget = QFileInfo::exists(target);
    if (hadTarget) {
        ::unlink(previousName.constData());
        if (::link(targetName.constData(), previousName.constData()) != 0 && !QFile::copy(target, previous)) {
            fail(kInstall, QStringLiteral("the running version could not be kept: %1").arg(systemError()));
        }
    }
    // rename replaces the target in one step; the running process keeps its old inode. On failure
    // the backup is removed and the target is left as it was.
    if (::rename(QFile::encodeName(file.fileName()).constData(), targetName.constData()) != 0) {
        const QString why = systemError();
        if (hadTarget) {
            ::unlink(previousName.constData());
        }
        fail(kInstall, QStringLiteral("the new version could not be put in place: %1").arg(why));
    }
    // The file now carries the target's name, so the QTemporaryFile dropped with the offer must
    // not remove it.
    file.setAutoRemove(false);
    syncDirectory(QFileInfo(target).absolutePath());
    // Clearing the offer means the same rid cannot be installed twice.
    m_pending.reset();
}

void Updater::removePreviousVersion(const QString &target)
{
    if (!target.isEmpty()) {
        // The target is resolved as the constructor does, so this path matches the ".previous"
        // file install wrote; an empty target removes nothing.
        QFile::remove(previousPathFor(resolvedTarget(target)));
    }
}

} // namespace kelo::shell
