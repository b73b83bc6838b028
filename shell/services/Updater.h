#pragma once

#include "../update/UpdateManifest.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

class QTemporaryFile;

namespace kelo::shell {

class ShellBridge;

struct UpdaterOptions {
    QUrl endpoint; // the update manifest; empty: updates are off
    QString publicKey; // Base64 of the minisign public-key file
    QString currentVersion; // the running program's version
    QString targetPath; // the installed executable the package replaces
    bool allowLoopbackHttp = false; // plain http to a loopback host (the local profile only)
    QString platform = updatePlatformKey();
    qint64 maxManifestBytes = 64 * 1024;
    qint64 maxPackageBytes = 512LL * 1024 * 1024;
    int idleTimeoutMs = 30000;

    // This build's endpoint, key and version; the running executable as the target.
    static UpdaterOptions fromBuild();
};

// The update service behind "plugin:updater|check", "download", "install" and
// "download_and_install":
//  - check fetches the manifest and offers its release only when it is strictly newer than the
//    running version; the answer is null or a handle {version, body, date, currentVersion, rid};
//  - download streams the package into a temporary file beside the target (size-capped, with an
//    idle time-out) and verifies its minisign signature with the build's key;
//  - install keeps the current executable as "<target>.previous" and renames the verified file over
//    the target (after fsync), so the target is always either the old or the new program. The
//    backup goes once the new version has started (removePreviousVersion).
// A target folder the user cannot write fails; nothing ever asks for more privileges.
class Updater : public QObject {
    Q_OBJECT

public:
    explicit Updater(UpdaterOptions options = UpdaterOptions::fromBuild(), QObject *parent = nullptr);
    ~Updater() override;

    void registerWith(ShellBridge &bridge);

    QCoro::Task<QJsonValue> check();
    QCoro::Task<> download(int rid);
    void install(int rid);

    const UpdaterOptions &options() const { return m_options; }
    static QString previousPathFor(const QString &target) { return target + QStringLiteral(".previous"); }
    // Called once the program has started: the backup of the version it replaced goes.
    static void removePreviousVersion(const QString &target);

signals:
    void downloadProgress(qint64 received, qint64 total);

private:
    struct Pending;
    Pending &pending(int rid, const QString &command);

    UpdaterOptions m_options;
    QNetworkAccessManager m_network;
    std::unique_ptr<Pending> m_pending;
    int m_nextRid = 1;
    bool m_busy = false;
};

} // namespace kelo::shell
