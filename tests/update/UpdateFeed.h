#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// Helpers for tests of the update path: a fresh signing key pair made by the build's key generator,
// and a published update (release.json and its package) for kelo-devserver --update-dir.
namespace kelo::testing {

struct UpdateKeyFiles {
    QString secretPath;
    QString publicKeyBase64; // the embedded form: Base64 of the key file
    QString error;
};

// Runs kelo-update-keygen into `dir` (a fresh pair each time: `dir` is new).
inline UpdateKeyFiles makeUpdateKeys(const QString &dir)
{
    QProcess keygen;
    keygen.start(QStringLiteral(KELO_UPDATE_KEYGEN_PATH), {QStringLiteral("--out-dir"), dir});
    UpdateKeyFiles out;
    if (!keygen.waitForFinished(30000) || keygen.exitCode() != 0) {
        out.error = QString::fromUtf8(keygen.readAllStandardError());
        return out;
    }
    out.secretPath = QDir(dir).filePath(QStringLiteral("update.secret"));
    QFile pub(QDir(dir).filePath(QStringLiteral("update.pub")));
    if (!pub.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("no public key written");
        return out;
    }
    out.publicKeyBase64 = QString::fromLatin1(pub.readAll().toBase64());
    return out;
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Publishes `package` as version `version` in `feedDir`.
inline bool publishUpdate(const QString &feedDir, const QString &version, const QByteArray &package,
    const QString &notes = QStringLiteral("Faster start-up."))
{
    const QString file = QStringLiteral("kelo-%1-linux").arg(version);
    const QJsonObject release {{QStringLiteral("version"), version}, {QStringLiteral("notes"), notes},
        {QStringLiteral("file"), file}, {QStringLiteral("pub_date"), QStringLiteral("2026-12-15T10:00:00Z")}};
    return QDir().mkpath(feedDir) && writeFile(QDir(feedDir).filePath(file), package)
        && writeFile(QDir(feedDir).filePath(QStringLiteral("release.json")), QJsonDocument(release).toJson());
}

} // namespace kelo::testing
