// The session in the OS keychain. Run by ctest twice, each on a private session bus:
//   KELO_TEST_KEYCHAIN=1  an unlocked gnome-keyring answers as the Secret Service (with-keyring.sh)
//   KELO_TEST_KEYCHAIN=0  nothing answers: the session lives for the run only, with one warning
#include "core/StorageKeys.h"
#include "core/session/KeychainSessionStorage.h"
#include "core/session/SessionStore.h"
#include "shell/Async.h"

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace kelo::session;

namespace {

const QString SERVICE = QStringLiteral("com.corallane.kelo.desktop.tests");
const QString V1 = QString::fromLatin1(kelo::core::AUTH_SESSION_LEGACY_STORAGE_KEY);
const QString V2 = QString::fromLatin1(kelo::core::AUTH_SESSION_STORAGE_KEY);

// Messages of the keychain's logging category, captured while a test runs.
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category != nullptr && QByteArray(context.category) == "kelo.session.keychain") {
        g_messages.append(message);
    }
    if (g_previous != nullptr) {
        g_previous(type, context, message);
    }
}

AuthSession sampleSession()
{
    AuthSession session;
    session.userNo = QStringLiteral("81234");
    session.accessToken = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI4MTIzNCJ9.SECRET-ACCESS-7f3a");
    session.refreshToken = QStringLiteral("SECRET-REFRESH-91bc");
    return session;
}

// True when some file under `dir` contains `needle`.
bool anyFileContains(const QString &dir, const QByteArray &needle)
{
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) {
            return true;
        }
    }
    return false;
}

} // namespace

class TstKeychainStorage : public QObject {
    Q_OBJECT

    QByteArray m_mode;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_mode = qgetenv("KELO_TEST_KEYCHAIN");
        if (m_mode != "1" && m_mode != "0") {
            QSKIP("Runs on a private bus through ctest (KELO_TEST_KEYCHAIN=1 or 0)");
        }
        g_previous = qInstallMessageHandler(captureMessages);
    }
    void cleanupTestCase() { qInstallMessageHandler(g_previous); }
    void init() { g_messages.clear(); }

    void saveLoadClear()
    {
        if (m_mode != "1") {
            QSKIP("needs the keyring");
        }
        const AuthSession session = sampleSession();
        {
            KeychainSessionStorage storage(SERVICE);
            SessionStore store(storage);
            kelo::waitFor(store.save(session));
            kelo::waitFor(storage.set(V1, QStringLiteral("an older format")));
            QVERIFY(!storage.isRunOnly());
        }
        {
            // The next run reads it back, and the v1 entry is gone after that load.
            KeychainSessionStorage storage(SERVICE);
            SessionStore store(storage);
            const std::optional<AuthSession> loaded = kelo::waitFor(store.load());
            QVERIFY(loaded);
            QVERIFY(*loaded == session);
            QVERIFY(!kelo::waitFor(storage.get(V1)));
            QCOMPARE(kelo::waitFor(storage.get(V2)).value_or(QString()), sessionToJsonText(session));
        }
        // No token was written to a file in the clear (the keyring file is encrypted).
        QVERIFY(!anyFileContains(QDir::homePath(), "SECRET-REFRESH-91bc"));
        QVERIFY(!anyFileContains(QDir::homePath(), "SECRET-ACCESS-7f3a"));
        {
            KeychainSessionStorage storage(SERVICE);
            SessionStore store(storage);
            kelo::waitFor(store.clear());
            kelo::waitFor(store.clear()); // deleting what is not there is no failure
        }
        {
            KeychainSessionStorage storage(SERVICE);
            SessionStore store(storage);
            QVERIFY(!kelo::waitFor(store.load()));
            QVERIFY(!storage.isRunOnly());
        }
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join('\n')));
    }

    void withoutKeychainTheSessionLivesForTheRun()
    {
        if (m_mode != "0") {
            QSKIP("needs a bus without a Secret Service");
        }
        const AuthSession session = sampleSession();
        {
            KeychainSessionStorage storage(SERVICE);
            SessionStore store(storage);
            QVERIFY(!kelo::waitFor(store.load()));
            kelo::waitFor(store.save(session));
            QVERIFY(storage.isRunOnly());
            const std::optional<AuthSession> loaded = kelo::waitFor(store.load());
            QVERIFY(loaded);
            QVERIFY(*loaded == session);
            kelo::waitFor(store.clear());
            QVERIFY(!kelo::waitFor(store.load()));
            kelo::waitFor(store.save(session));
        }
        QCOMPARE(g_messages.size(), 1);
        QVERIFY(g_messages.first().contains(QStringLiteral("for this run only")));
        QVERIFY(!g_messages.first().contains(QStringLiteral("SECRET")));

        // The next run starts signed out.
        KeychainSessionStorage storage(SERVICE);
        SessionStore store(storage);
        QVERIFY(!kelo::waitFor(store.load()));
    }
};

QTEST_GUILESS_MAIN(TstKeychainStorage)
#include "tst_keychain_storage.moc"
