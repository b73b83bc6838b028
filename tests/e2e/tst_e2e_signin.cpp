#include "app/AppRuntime.h"
#include "app/AppServices.h"
#include "chat/ui/AlertDialogStore.h"
#include "core/analytics/AnalyticsSink.h"
#include "core/session/AuthStore.h"
#include "frame/Router.h"
#include "shell/FontRegistry.h"
#include "tests/support/DevServerProcess.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelo;

namespace {

// Network steps (a request to the devserver, then the guard's move) get more time than a frame.
constexpr int kNetworkTimeoutMs = 20000;

// Every item below `item` in the visual tree named `name`. Screens inside Loaders and Repeaters, and
// popups under the window's overlay, are visual children even where they are not QObject children.
void collectNamed(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item == nullptr) {
        return;
    }
    if (item->objectName() == name) {
        out.append(item);
    }
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        collectNamed(child, name, out);
    }
}

QQuickItem *findItem(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> found;
    collectNamed(window ? window->contentItem() : nullptr, name, found);
    return found.value(0);
}

// The item of that name that is shown: it and every ancestor visible (screens kept below the top one,
// and the step not shown, are hidden). Opacity does not count: the code cells' field is see-through.
QQuickItem *findVisible(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> found;
    collectNamed(window ? window->contentItem() : nullptr, name, found);
    for (QQuickItem *item : std::as_const(found)) {
        if (item->isVisible()) {
            return item;
        }
    }
    return nullptr;
}

// The whole application as main builds it, pointed at the test's devserver.
struct RunningApp {
    QTemporaryDir dir;
    std::shared_ptr<core::RecordingSink> sink = std::make_shared<core::RecordingSink>();
    QStringList opened;
    std::unique_ptr<app::AppServices> services;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    QString start(const QUrl &apiBase)
    {
        app::AppServicesOptions options;
        options.apiBaseUrl = apiBase.toString(QUrl::StripTrailingSlash);
        options.storagePath = dir.filePath(QStringLiteral("storage.json"));
        options.sessionInMemory = true;
        options.analyticsSink = sink;
        options.openUrl = [this](const QString &address) { opened.append(address); };
        services = std::make_unique<app::AppServices>(std::move(options));
        engine = std::make_unique<QQmlApplicationEngine>();
        app::configureEngine(*engine);
        services->provideTo(*engine);
        services->start();
        const QString failure = app::loadRoot(*engine, app::rootUrl());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        return failure;
    }

    ~RunningApp()
    {
        engine.reset(); // the screens go before the services they use
        services.reset();
    }

    QQuickItem *visible(const QString &name) const { return findVisible(window, name); }
    QQuickItem *item(const QString &name) const { return findItem(window, name); }
};

// Types a text key by key into the window's focused item.
void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text) {
        QTest::keyClick(window, c.toLatin1());
    }
}

void click(QQuickWindow *window, QQuickItem *item)
{
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void saveScreenshot(QQuickWindow *window, const QString &name)
{
    const QImage frame = window->grabWindow();
    QVERIFY(!frame.isNull());
    const QString out = QDir(QStringLiteral(KELO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
    QVERIFY(QDir().mkpath(QFileInfo(out).absolutePath()));
    QVERIFY(frame.save(out));
}

} // namespace

class TstE2eSignIn : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        shell::FontRegistry::registerDesignFonts();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        QVERIFY(!m_server.demoPhoneNumbers().isEmpty());
    }

    void demoAccountSignsInToTheMessagesTab()
    {
        RunningApp app;
        QCOMPARE(app.start(m_server.baseUrl()), QString());
        QVERIFY(app.window);
        app.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        app.window->requestActivate();

        // Signed out: the guard sends the start page to sign-in.
        QTRY_COMPARE(app.services->router().currentPath(), QStringLiteral("/login"));
        QQuickItem *phoneField = nullptr;
        QTRY_VERIFY((phoneField = app.visible(QStringLiteral("loginPhoneField"))) != nullptr);
        QTRY_VERIFY(phoneField->hasActiveFocus());
        QVERIFY(!app.visible(QStringLiteral("startupOverlay")));
        QVERIFY(!app.visible(QStringLiteral("loginOtpStep")));
        saveScreenshot(app.window, QStringLiteral("signin-phone-empty"));

        // The country picker: search, pick Hong Kong, then China mainland again.
        QQuickItem *areaButton = app.visible(QStringLiteral("loginAreaCode"));
        QVERIFY(areaButton);
        QCOMPARE(areaButton->property("text").toString(), QStringLiteral("+86"));
        click(app.window, areaButton);
        QQuickItem *search = nullptr;
        QTRY_VERIFY((search = app.visible(QStringLiteral("countryPickerSearch"))) != nullptr);
        QTRY_VERIFY(search->hasActiveFocus());
        QQuickItem *picker = app.item(QStringLiteral("countryPicker"));
        QVERIFY(picker);
        QTRY_COMPARE(picker->property("progress").toReal(), 1.0); // slid all the way up
        // The selected code is ticked on China's row, which the zh-CN order puts under "Z".
        saveScreenshot(app.window, QStringLiteral("signin-country-picker"));
        typeText(app.window, QStringLiteral("+852"));
        QQuickItem *hongKong = nullptr;
        QTRY_VERIFY((hongKong = app.visible(QStringLiteral("countryRow_HK"))) != nullptr);
        QTRY_VERIFY(!app.visible(QStringLiteral("countryRow_CN")));
        QVERIFY(!app.visible(QStringLiteral("countryPickerEmpty")));
        saveScreenshot(app.window, QStringLiteral("signin-country-picker-search"));
        click(app.window, hongKong);
        QTRY_COMPARE(areaButton->property("text").toString(), QStringLiteral("+852"));
        QTRY_VERIFY(!app.visible(QStringLiteral("countryPickerSearch")));

        click(app.window, areaButton);
        QTRY_VERIFY((search = app.visible(QStringLiteral("countryPickerSearch"))) != nullptr);
        QCOMPARE(search->property("text").toString(), QString()); // the query is reset on opening
        QTRY_VERIFY(search->hasActiveFocus());
        typeText(app.window, QStringLiteral("zzzz-nothing"));
        QTRY_VERIFY(app.visible(QStringLiteral("countryPickerEmpty")) != nullptr);
        QTest::keyClick(app.window, Qt::Key_Escape); // Escape closes the sheet without a choice
        QTRY_VERIFY(!app.visible(QStringLiteral("countryPickerSearch")));
        QCOMPARE(areaButton->property("text").toString(), QStringLiteral("+852"));

        click(app.window, areaButton);
        QTRY_VERIFY((search = app.visible(QStringLiteral("countryPickerSearch"))) != nullptr);
        QTRY_VERIFY(search->hasActiveFocus());
        typeText(app.window, QStringLiteral("+86"));
        QQuickItem *china = nullptr;
        QTRY_VERIFY((china = app.visible(QStringLiteral("countryRow_CN"))) != nullptr);
        click(app.window, china);
        QTRY_COMPARE(areaButton->property("text").toString(), QStringLiteral("+86"));
        QTRY_VERIFY(!app.visible(QStringLiteral("countryPickerSearch")));

        // The number, typed into the focused field; "Get code" opens only at 11 digits.
        QTRY_VERIFY(phoneField->hasActiveFocus());
        const QString phone = m_server.demoPhoneNumbers().first();
        QCOMPARE(phone.size(), 11);
        QQuickItem *getCode = app.visible(QStringLiteral("loginGetCode"));
        QVERIFY(getCode);
        typeText(app.window, phone.left(phone.size() - 1));
        QCOMPARE(phoneField->property("text").toString(), phone.left(phone.size() - 1));
        QVERIFY(!getCode->isEnabled());
        QTest::keyClick(app.window, Qt::Key_Return); // refused while the number is short
        QVERIFY(app.visible(QStringLiteral("loginPhoneStep")));
        typeText(app.window, phone.right(1) + QStringLiteral("9")); // a twelfth digit is refused
        QCOMPARE(phoneField->property("text").toString(), phone);
        QTRY_VERIFY(getCode->isEnabled());
        saveScreenshot(app.window, QStringLiteral("signin-phone-filled"));
        QTest::keyClick(app.window, Qt::Key_Return); // Enter submits the step

        // The code step.
        QQuickItem *cells = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cells = app.visible(QStringLiteral("loginOtpCells"))) != nullptr, kNetworkTimeoutMs);
        QVERIFY(!app.visible(QStringLiteral("loginPhoneStep")));
        QQuickItem *masked = app.visible(QStringLiteral("loginMaskedPhone"));
        QVERIFY(masked);
        QCOMPARE(
            masked->property("text").toString(), QStringLiteral("+86 %1****%2").arg(phone.left(3), phone.right(4)));
        QQuickItem *resend = app.visible(QStringLiteral("loginResend"));
        QVERIFY(resend);
        const QString resendText = resend->property("text").toString();
        QVERIFY2(resendText.contains(QLatin1String("59")) || resendText.contains(QLatin1String("58")),
            qPrintable(resendText));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = app.visible(QStringLiteral("cellsField"))) != nullptr);
        QTRY_VERIFY(field->hasActiveFocus());
        typeText(app.window, m_server.otp().left(3));
        QCOMPARE(cells->property("value").toString(), m_server.otp().left(3));
        QQuickItem *submit = app.visible(QStringLiteral("loginSubmit"));
        QVERIFY(submit);
        QVERIFY(!submit->isEnabled());
        saveScreenshot(app.window, QStringLiteral("signin-code"));
        typeText(app.window, m_server.otp().mid(3));
        QTRY_VERIFY(submit->isEnabled());
        click(app.window, submit);

        // Signed in with the seeded island: the Messages tab, whatever its screen shows yet.
        QTRY_COMPARE_WITH_TIMEOUT(app.services->authStore().status(), QStringLiteral("authed"), kNetworkTimeoutMs);
        QVERIFY(app.services->authStore().session());
        QVERIFY(!app.services->authStore().session()->spaces.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(app.services->router().currentPath(), QStringLiteral("/"), kNetworkTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(app.visible(QStringLiteral("tabBar")) != nullptr, kNetworkTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!app.visible(QStringLiteral("startupOverlay")), kNetworkTimeoutMs);
        QVERIFY(!app.visible(QStringLiteral("phoneLoginScreen")));
        QCOMPARE(app.services->router().depth(), 1);
        QQuickItem *messagesTab = app.visible(QStringLiteral("tab_index"));
        QVERIFY(messagesTab);
        QVERIFY(messagesTab->property("focused").toBool());
        QQuickItem *meTab = app.visible(QStringLiteral("tab_me"));
        QVERIFY(meTab);
        QVERIFY(!meTab->property("focused").toBool());
        QVERIFY(!app.item(QStringLiteral("tab_space"))); // reachable only by address
        saveScreenshot(app.window, QStringLiteral("messages-tab"));

        // The events of the way in, in order.
        QStringList names;
        for (const auto &event : std::as_const(app.sink->events)) {
            names.append(event.name);
        }
        const char *expected[] = {"app_interactive_ready", "login_page_show", "login_otp_send_click",
            "login_otp_send_result", "login_otp_page_show", "login_otp_verify_click", "login_otp_verify_result",
            "login_success", "login_dispatch"};
        qsizetype previous = -1;
        for (const char *name : expected) {
            const qsizetype at = names.indexOf(QLatin1String(name), previous + 1);
            QVERIFY2(at > previous,
                qPrintable(QStringLiteral("%1 missing or out of order in %2").arg(name, names.join(','))));
            previous = at;
        }
        const QJsonObject dispatch = app.sink->propsOf(QStringLiteral("login_dispatch")).last();
        QCOMPARE(dispatch.value("target").toString(), QStringLiteral("/"));
        QCOMPARE(dispatch.value("is_new_user").toBool(), false);
        // No secret reaches an event.
        for (const auto &event : std::as_const(app.sink->events)) {
            const QByteArray text = QJsonDocument(event.props).toJson();
            QVERIFY2(!text.contains(m_server.otp().toUtf8()), qPrintable(event.name));
        }

        // Switching tabs keeps one screen; the alert host shows over everything.
        click(app.window, meTab);
        QTRY_COMPARE(app.services->router().currentPath(), QStringLiteral("/me"));
        QTRY_VERIFY(meTab->property("focused").toBool());
        QVERIFY(!messagesTab->property("focused").toBool());
        QCOMPARE(app.services->router().depth(), 1);
        app.services->alerts().showAlert(
            QStringLiteral("Leave this island?"), QStringLiteral("Your chats stay with your partner."));
        QTRY_VERIFY(app.visible(QStringLiteral("alertCard")) != nullptr);
        QQuickItem *headline = app.visible(QStringLiteral("alertHeadline"));
        QVERIFY(headline);
        QCOMPARE(headline->property("text").toString(), QStringLiteral("Leave this island?"));
        QQuickItem *ok = app.visible(QStringLiteral("alertButton0"));
        QVERIFY(ok);
        QTRY_VERIFY(ok->hasActiveFocus());
        saveScreenshot(app.window, QStringLiteral("alert-dialog"));
        QTest::keyClick(app.window, Qt::Key_Escape); // the only button is the one Escape presses
        QTRY_VERIFY(!app.visible(QStringLiteral("alertCard")));
    }

    void freshAccountLandsOnOnboarding()
    {
        RunningApp app;
        QCOMPARE(app.start(m_server.baseUrl()), QString());
        app.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        app.window->requestActivate();
        QQuickItem *phoneField = nullptr;
        QTRY_VERIFY((phoneField = app.visible(QStringLiteral("loginPhoneField"))) != nullptr);
        QTRY_VERIFY(phoneField->hasActiveFocus());

        // A number the devserver has not seen.
        typeText(app.window, QStringLiteral("13912345678"));
        click(app.window, app.visible(QStringLiteral("loginGetCode")));
        QQuickItem *cells = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cells = app.visible(QStringLiteral("loginOtpCells"))) != nullptr, kNetworkTimeoutMs);

        // A wrong code: the service's message, the typed code kept.
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = app.visible(QStringLiteral("cellsField"))) != nullptr);
        QTRY_VERIFY(field->hasActiveFocus());
        typeText(app.window, QStringLiteral("000000"));
        QTest::keyClick(app.window, Qt::Key_Return);
        QQuickItem *error = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((error = app.visible(QStringLiteral("loginOtpError"))) != nullptr, kNetworkTimeoutMs);
        QVERIFY(!error->property("text").toString().isEmpty());
        QCOMPARE(cells->property("value").toString(), QStringLiteral("000000"));
        QCOMPARE(app.services->authStore().status(), QStringLiteral("anon"));
        saveScreenshot(app.window, QStringLiteral("signin-code-error"));

        // Corrected, the code signs in a new user: no island yet, so onboarding.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(app.window, Qt::Key_Backspace);
        }
        QTRY_COMPARE(cells->property("value").toString(), QString());
        typeText(app.window, m_server.otp());
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(app.services->authStore().status(), QStringLiteral("authed"), kNetworkTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            app.services->router().currentPath(), QStringLiteral("/onboarding/role"), kNetworkTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!app.visible(QStringLiteral("startupOverlay")), kNetworkTimeoutMs);
        QVERIFY(!app.visible(QStringLiteral("phoneLoginScreen")));
        QVERIFY(!app.visible(QStringLiteral("tabBar")));
        QCOMPARE(app.services->router().depth(), 1);
        const QJsonObject dispatch = app.sink->propsOf(QStringLiteral("login_dispatch")).last();
        QCOMPARE(dispatch.value("target").toString(), QStringLiteral("/onboarding/role"));
        QCOMPARE(dispatch.value("group_count").toInt(), 0);
        QCOMPARE(dispatch.value("is_new_user").toBool(), true);
        saveScreenshot(app.window, QStringLiteral("onboarding-role"));
    }

private:
    testing::DevServerProcess m_server {{.seedDemo = true}};
};

QTEST_MAIN(TstE2eSignIn)
#include "tst_e2e_signin.moc"
