// AuthStore as QML sees it: the singleton the composition root provides, its status, and a session
// that never carries the tokens.
#include "FakeService.h"
#include "SessionHarness.h"

#include "core/StorageKeys.h"
#include "shell/Async.h"
#include "shell/QmlSingleton.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Kelo_SessionPlugin)

using namespace kelo::session;

class TstAuthStoreQml : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at test-specific locations, so anything the store writes
    // stays out of the user's real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void bindingsFollowTheStore()
    {
        FakeService service;
        service.answer(QStringLiteral("/api/spaces"),
            QJsonArray {QJsonObject {{"spaceNo", "S1"}, {"status", "MATCHED"},
                {"myPerson", QJsonObject {{"claimed", true}}}, {"partners", QJsonArray {}}}});
        // The stored session has a user and an access token but no refresh token. It is written
        // under the auth session key and awaited before the harness is built, so bootstrap can
        // find it.
        AuthSession stored;
        stored.userNo = QStringLiteral("77");
        stored.accessToken = QStringLiteral("access-secret");
        stored.refreshToken = std::nullopt;
        MemorySessionStorage storage;
        kelo::waitFor(
            storage.set(QString::fromLatin1(kelo::core::AUTH_SESSION_STORAGE_KEY), sessionToJsonText(stored)));
        SessionHarness run(service.origin(), storage);

        QQmlEngine engine;
        // The statically imported plugin registers its module under Qt's default qrc prefix, so
        // this path lets `import Kelo.Session` resolve.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The store is registered as this engine's AuthStore singleton before the component is
        // created, because the bindings below look it up at creation time.
        kelo::provideQmlSingleton(engine, run.authStore.get());
        QQmlComponent component(&engine);
        // `tokens` becomes true if either token field is visible on the session object from QML.
        // `signedIn` and `islands` fall back to false and -1 while the session is null.
        component.setData(R"(
            import QtQml
            import Kelo.Session
            QtObject {
                property string status: AuthStore.status
                property var session: AuthStore.session
                property bool signedIn: AuthStore.session !== null
                property int islands: AuthStore.session ? AuthStore.session.spaces.length : -1
                property bool tokens: AuthStore.session !== null
                    && (AuthStore.session.accessToken !== undefined || AuthStore.session.refreshToken !== undefined)
            })",
            QUrl(QStringLiteral("qrc:/tst_auth_store_qml.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // Before bootstrap the store reports "loading" with a null session, even though storage
        // already holds one.
        QCOMPARE(object->property("status").toString(), QStringLiteral("loading"));
        QCOMPARE(object->property("signedIn").toBool(), false);

        // Bootstrap reads the seeded session, and the bindings are expected to follow the store's
        // change signals to "authed".
        kelo::waitFor(run.authStore->bootstrap());
        QCOMPARE(object->property("status").toString(), QStringLiteral("authed"));
        QCOMPARE(object->property("signedIn").toBool(), true);
        // The island list fills in asynchronously after bootstrap, so QTRY polls until the single
        // S1 card from the fake service shows up.
        QTRY_COMPARE(object->property("islands").toInt(), 1); // after the start-up island refresh
        // The session exposed to QML has neither token field, although the stored session had an
        // access token.
        QCOMPARE(object->property("tokens").toBool(), false);

        // Signing out clears the session, and the same bindings fall back to "anon" and false
        // without re-creating the object.
        kelo::waitFor(run.authStore->signOut());
        QCOMPARE(object->property("status").toString(), QStringLiteral("anon"));
        QCOMPARE(object->property("signedIn").toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TstAuthStoreQml)
#include "tst_auth_store_qml.moc"
