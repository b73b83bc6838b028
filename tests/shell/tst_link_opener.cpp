#include "shell/Async.h"
#include "shell/ShellError.h"
#include "shell/ShellServices.h"

#include <QtTest>

using namespace kelo::shell;

class TestLinkOpener : public QObject {
    Q_OBJECT

private slots:
    void scope_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://kelo.example/terms" << true;
        QTest::newRow("http") << "http://example.com/a?b=c" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com" << true;
        QTest::newRow("mailto") << "mailto:help@example.com" << true;
        QTest::newRow("tel") << "tel:+8613800000000" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << false;
        QTest::newRow("ftp") << "ftp://example.com/file" << false;
        QTest::newRow("custom scheme") << "kelo://invite/AB12" << false;
        QTest::newRow("https without host") << "https:///path" << false;
        QTest::newRow("relative") << "/settings/about" << false;
        QTest::newRow("empty") << "" << false;
    }

    void scope()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QList<QUrl> launched;
        ShellServicesOptions options;
        options.bus = QDBusConnection(QStringLiteral("none"));
        options.launcher = [&launched](const QUrl &url) {
            launched.append(url);
            return true;
        };
        ShellServices services(std::move(options));
        bool failed = false;
        try {
            kelo::waitFor(services.bridge().invoke(QStringLiteral("plugin:opener|open_url"), {{"url", address}}));
        } catch (const ShellError &error) {
            failed = true;
            QCOMPARE(error.command(), QStringLiteral("plugin:opener|open_url"));
        }
        QCOMPARE(!failed, opens);
        QCOMPARE(launched.size(), opens ? 1 : 0);
        if (opens) {
            QCOMPARE(launched.first(), QUrl(address));
        }
    }

    void systemRefusalIsAFailure()
    {
        LinkOpener opener([](const QUrl &) { return false; });
        QVERIFY_THROWS_EXCEPTION(ShellError, opener.openUrl(QStringLiteral("https://example.com")));
    }
};

QTEST_GUILESS_MAIN(TestLinkOpener)
#include "tst_link_opener.moc"
