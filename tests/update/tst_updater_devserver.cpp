// The updater against a real devserver that publishes a package signed with a fresh key pair: the
// good package is installed (the previous version kept beside it); every tampered, older, unsigned
// or badly delivered one is refused and the installed program stays exactly as it was.
#include "UpdateFeed.h"

#include "shell/Async.h"
#include "shell/PermissionSet.h"
#include "shell/ShellBridge.h"
#include "shell/ShellError.h"
#include "shell/services/Updater.h"
#include "tests/support/DevServerProcess.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kelo::shell;
using namespace kelo::testing;

namespace {

// Random content, so the installed file and each package differ from run to run.
QByteArray randomBytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
    return data;
}

QByteArray flipInLine(const QByteArray &file, int lineIndex, int offset)
{
    QList<QByteArray> lines = file.split('\n');
    QByteArray raw = QByteArray::fromBase64(lines.at(lineIndex));
    raw[offset] = char(raw.at(offset) ^ 0x01);
    lines[lineIndex] = raw.toBase64();
    return lines.join('\n');
}

// Hidden .kelo-update-* files left in the install folder; every outcome, installed or refused,
// must leave none.
QStringList leftovers(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral(".kelo-update-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestUpdaterDevserver : public QObject {
    Q_OBJECT

private slots:
    void refusalTable_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("published");
        // Success rows expect "installed", or "no update" for equal and older versions; refusals
        // expect a piece of the ShellError message.
        QTest::addColumn<QString>("expect"); // "installed", "no update", or the refusal's words
        QTest::newRow("signed newer version") << "none"
                                              << "0.3.7"
                                              << "installed";
        QTest::newRow("one flipped byte") << "flip-byte"
                                          << "0.3.7"
                                          << "signature does not verify";
        QTest::newRow("wrong key id") << "key-id"
                                      << "0.3.7"
                                      << "signed with key";
        QTest::newRow("bad trusted comment") << "trusted-comment"
                                             << "0.3.7"
                                             << "trusted comment";
        QTest::newRow("signed with another key") << "other-key"
                                                 << "0.3.7"
                                                 << "signed with key";
        QTest::newRow("unsigned") << "unsigned"
                                  << "0.3.7"
                                  << "no signature";
        QTest::newRow("equal version") << "none"
                                       << "0.3.6"
                                       << "no update";
        QTest::newRow("older version") << "none"
                                       << "0.3.5"
                                       << "no update";
        QTest::newRow("http in a release build") << "release"
                                                 << "0.3.7"
                                                 << "refusing to download";
        QTest::newRow("oversize download") << "oversize"
                                           << "0.3.7"
                                           << "larger than";
        QTest::newRow("network cut mid-download") << "cut"
                                                  << "0.3.7"
                                                  << "download: the download";
        QTest::newRow("folder not writable") << "unwritable"
                                             << "0.3.7"
                                             << "cannot write to";
    }

    void refusalTable()
    {
        QFETCH(QString, fault);
        QFETCH(QString, published);
        QFETCH(QString, expect);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const UpdateKeyFiles keys = makeUpdateKeys(root.filePath(QStringLiteral("keys")));
        QVERIFY2(keys.error.isEmpty(), qPrintable(keys.error));

        // The installed version N, and the package of the published version.
        const QString bin = root.filePath(QStringLiteral("prefix/bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString target = QDir(bin).filePath(QStringLiteral("kelo"));
        // A readable prefix plus random bytes, so "unchanged" is checked byte for byte.
        const QByteArray installed = "installed 0.3.6 " + randomBytes(64 * 1024);
        QVERIFY(writeFile(target, installed));
        // The "cut" row uses 96 MiB so the download is still running when the first progress
        // arrives; the other rows use 2 MiB.
        const QByteArray package = randomBytes(fault == QLatin1String("cut") ? 96 * 1024 * 1024 : 2 * 1024 * 1024);
        const QString feed = root.filePath(QStringLiteral("feed"));
        QVERIFY(publishUpdate(feed, published, package));

        auto server = std::make_unique<DevServerProcess>(
            DevServerProcess::Options {.extraArguments = {QStringLiteral("--quiet"), QStringLiteral("--update-dir"),
                                           feed, QStringLiteral("--update-key"), keys.secretPath}});
        QVERIFY2(server->start(), qPrintable(server->errorString()));

        // Faults made after the server signed the package at start.
        const QString packagePath = QDir(feed).filePath(QStringLiteral("kelo-%1-linux").arg(published));
        const QString sigPath = packagePath + QStringLiteral(".minisig");
        const QByteArray signature = readFile(sigPath);
        // A minisign file has four lines, each ending in a newline, so a well-formed one holds
        // exactly four '\n'.
        QVERIFY2(signature.count('\n') == 4, signature.constData());
        UpdaterOptions options;
        options.endpoint = QUrl(server->baseUrl().toString() + QStringLiteral("/downloads/latest.json"));
        options.publicKey = keys.publicKeyBase64;
        options.currentVersion = QStringLiteral("0.3.6");
        options.targetPath = target;
        // The devserver serves plain http on loopback, so this is needed for a download; the
        // "release" row clears it and expects the refusal.
        options.allowLoopbackHttp = true;
        options.idleTimeoutMs = 10000;
        if (fault == QLatin1String("flip-byte")) {
            QByteArray tampered = package;
            tampered[1000] = char(tampered.at(1000) ^ 0x01);
            QVERIFY(writeFile(packagePath, tampered));
        } else if (fault == QLatin1String("key-id")) {
            // Offset 2 in the decoded signature line is the first key id byte, after the 2-byte
            // algorithm.
            QVERIFY(writeFile(sigPath, flipInLine(signature, 1, 2)));
        } else if (fault == QLatin1String("trusted-comment")) {
            QByteArray edited = signature;
            // Adds text to the trusted comment, so the global signature no longer matches it.
            edited.replace("\thashed", "\thashed\tchannel:beta");
            QVERIFY(writeFile(sigPath, edited));
        } else if (fault == QLatin1String("other-key")) {
            const UpdateKeyFiles other = makeUpdateKeys(root.filePath(QStringLiteral("other-keys")));
            QVERIFY2(other.error.isEmpty(), qPrintable(other.error));
            options.publicKey = other.publicKeyBase64;
        } else if (fault == QLatin1String("unsigned")) {
            QVERIFY(QFile::remove(sigPath));
        } else if (fault == QLatin1String("release")) {
            options.allowLoopbackHttp = false;
        } else if (fault == QLatin1String("oversize")) {
            // One byte below the package size is the smallest limit it exceeds.
            options.maxPackageBytes = package.size() - 1;
        } else if (fault == QLatin1String("unwritable")) {
            options.targetPath = QStringLiteral("/proc/self/kelo-install/kelo"); // not even root writes here
        }

        Updater updater(options);
        ShellBridge bridge(PermissionSet::standard());
        // The test goes through the bridge by command name, as the app does, rather than calling
        // the updater directly.
        updater.registerWith(bridge);
        bool cut = false;
        // On the first progress with bytes received, resetting the unique_ptr destroys the server
        // so the rest of the download fails.
        connect(&updater, &Updater::downloadProgress, this, [&](qint64 received, qint64) {
            if (fault == QLatin1String("cut") && !cut && received > 0) {
                cut = true;
                server.reset(); // the network goes away mid-download
            }
        });

        QString outcome;
        try {
            // waitFor blocks on the task; any refusal arrives as a ShellError whose message
            // becomes the outcome.
            const QJsonValue handle = kelo::waitFor(bridge.invoke(QStringLiteral("plugin:updater|check")));
            if (handle.isNull()) {
                outcome = QStringLiteral("no update");
            } else {
                const QJsonObject h = handle.toObject();
                QCOMPARE(h.value("version").toString(), published);
                QCOMPARE(h.value("currentVersion").toString(), QStringLiteral("0.3.6"));
                QCOMPARE(h.value("body").toString(), QStringLiteral("Faster start-up."));
                kelo::waitFor(bridge.invoke(
                    QStringLiteral("plugin:updater|download_and_install"), {{QStringLiteral("rid"), h.value("rid")}}));
                outcome = QStringLiteral("installed");
            }
        } catch (const ShellError &error) {
            outcome = error.message();
        }
        qInfo("%s", qPrintable(outcome));
        QVERIFY2(outcome.contains(expect), qPrintable(outcome));
        if (fault == QLatin1String("cut")) {
            QVERIFY2(cut, "the download finished before the network could be cut");
        }

        if (expect == QLatin1String("installed")) {
            QCOMPARE(readFile(target), package);
            // After a good install the old bytes are kept at previousPathFor(target).
            QCOMPARE(readFile(Updater::previousPathFor(target)), installed);
            QVERIFY(QFileInfo(target).isExecutable());
            Updater::removePreviousVersion(target); // what the new version does once it has started
            QVERIFY(!QFileInfo::exists(Updater::previousPathFor(target)));
        } else {
            QVERIFY2(readFile(target) == installed, "the installed program changed");
            // A refusal must not leave a previous copy behind either.
            QVERIFY(!QFileInfo::exists(Updater::previousPathFor(target)));
        }
        QCOMPARE(leftovers(bin), QStringList());
    }

    void installFollowsALauncherLink()
    {
        // A launcher link (~/.local/bin/kelo -> the installed file): the file is replaced, the link kept.
        QTemporaryDir root;
        const UpdateKeyFiles keys = makeUpdateKeys(root.filePath(QStringLiteral("keys")));
        QVERIFY2(keys.error.isEmpty(), qPrintable(keys.error));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("opt"))) && QDir().mkpath(root.filePath("bin")));
        const QString real = root.filePath(QStringLiteral("opt/kelo"));
        const QString link = root.filePath(QStringLiteral("bin/kelo"));
        QVERIFY(writeFile(real, "old"));
        QVERIFY(QFile::link(real, link));
        const QByteArray package = randomBytes(4096);
        QVERIFY(publishUpdate(root.filePath(QStringLiteral("feed")), QStringLiteral("1.0.0"), package));
        DevServerProcess server(
            {.extraArguments = {QStringLiteral("--quiet"), QStringLiteral("--update-dir"),
                 root.filePath(QStringLiteral("feed")), QStringLiteral("--update-key"), keys.secretPath}});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // Options in order: endpoint, public key, current version, the link as target, loopback
        // http allowed.
        Updater updater({QUrl(server.baseUrl().toString() + QStringLiteral("/downloads/latest.json")),
            keys.publicKeyBase64, QStringLiteral("0.3.6"), link, true});
        const QJsonValue handle = kelo::waitFor(updater.check());
        QVERIFY(handle.isObject());
        // Download and install are separate steps tied by the same rid; install runs only after
        // the download has finished.
        kelo::waitFor(updater.download(handle.toObject().value("rid").toInt()));
        updater.install(handle.toObject().value("rid").toInt());
        QCOMPARE(readFile(real), package);
        // The link survives as a link, and reading through it gives the new package.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(link), package);
    }
};

QTEST_GUILESS_MAIN(TestUpdaterDevserver)
#include "tst_updater_devserver.moc"
