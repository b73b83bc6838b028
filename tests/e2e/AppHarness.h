#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

namespace kelo::core {
class RecordingSink;
}
namespace kelo::app {
class AppServices;
struct AppServicesOptions;
} // namespace kelo::app

namespace kelo::e2e {

class RecordingShell;

// A desktop notification the application showed.
struct ShownNotification {
    QString title;
    QString body;
    QString tag;
};

// The whole application as the program builds it (services, engine rules, root QML, window) on the
// offscreen platform, pointed at a devserver the test started, with temporary storage, an in-memory
// session and a recording analytics sink. Helpers drive it as a person would: find shown items by
// objectName, type, click, and save screenshots.
//
//     void initTestCase() { kelo::e2e::prepareTestProgram(); QVERIFY(m_server.start()); }
//     void init() { kelo::e2e::failOnQmlWarnings(); }
//     void someFlow() {
//         kelo::e2e::AppHarness app;
//         QCOMPARE(app.start(m_server.baseUrl()), QString());
//         QCOMPARE(app.signIn(m_server.demoPhoneNumbers().first(), m_server.otp()), QString());
//         QVERIFY(app.click(app.visible("tab_me")));
//         QVERIFY2(!app.saveScreenshot("me").isEmpty(), "screenshot");
//     }
//
// Failures come back as values (an empty string or a non-null pointer is success) so a test states
// what it expects with QVERIFY/QCOMPARE; dumpTree() helps a failure message name what was shown.
// Waits are for conditions with a time limit, never fixed sleeps.

// Once per test program, before the first harness: test-mode standard paths, the Basic style, the
// design fonts.
void prepareTestProgram();

// Call in the test's init(): a QML warning (an error in a file, a component that cannot be created, a
// type or reference error in a binding) then fails the running test function.
void failOnQmlWarnings();

// Where saveScreenshot writes (the build tree's screenshots/e2e).
QString screenshotDir();

class AppHarness {
public:
    // Time for a step that goes to the devserver and back.
    static constexpr int kNetworkTimeoutMs = 20000;

    AppHarness();
    ~AppHarness();
    AppHarness(const AppHarness &) = delete;
    AppHarness &operator=(const AppHarness &) = delete;

    // Before start(): the local storage file (default: one in the harness's own temporary
    // directory), and the window's size once it shows (default: narrower than the list and the chat
    // side by side, the one-screen-at-a-time flow most tests walk through).
    void setStoragePath(const QString &path) { m_storagePath = path; }
    void setWindowSize(const QSize &size) { m_windowSize = size; }

    // Builds the services with requests going to `apiBase` (and the realtime connection to `wsUrl`
    // when given), starts them, loads the root, shows the window and waits until it is exposed and
    // active. Empty on success, otherwise what went wrong.
    QString start(const QUrl &apiBase, const QUrl &wsUrl = {});

    // Called with the options the harness built, before the services are made (a test adds a shell).
    std::function<void(app::AppServicesOptions &)> customize;

    app::AppServices &services();
    QQuickWindow *window() const { return m_window; }
    // Every analytics event of this run, in order.
    core::RecordingSink &analytics();
    // Addresses handed to the link opener.
    const QStringList &openedLinks() const { return m_opened; }
    // Notifications shown through the desktop shell, in order. The shell reports the window as
    // focused (so nothing is shown) until setWindowFocused(false).
    const QList<ShownNotification> &notifications() const;
    void setWindowFocused(bool focused);
    // The folder holding this run's local storage file.
    QString storageDir() const { return m_dir.path(); }

    // The first item named `name` anywhere in the window's visual tree (screens inside loaders and
    // repeaters, popups in the overlay), shown or not; null if none.
    QQuickItem *item(const QString &name) const;
    // The first such item that is shown: it and all its ancestors visible. Opacity does not count.
    QQuickItem *visible(const QString &name) const;
    // The first shown item named `name` below `root` in the visual tree; null if none.
    static QQuickItem *visibleIn(QQuickItem *root, const QString &name);
    // Waits up to `timeoutMs` for visible(name); null on timeout.
    QQuickItem *waitVisible(const QString &name, int timeoutMs = 5000) const;

    // Types `text` (ASCII) key by key into the focused item.
    void typeText(const QString &text) const;
    void pressKey(int key) const;
    // Clicks the centre of `item`. False when it is null or not shown.
    bool click(QQuickItem *item) const;
    // Presses `item` the way a screen reader does: the press action of its accessible interface.
    // False when it is null, not shown, or offers no press action.
    bool press(QQuickItem *item) const;
    // What a screen reader reads for `item`: its accessible name (or, for a text, its value).
    static QString accessibleText(QQuickItem *item);
    // Whether a screen reader is told that `item` is on screen (its accessible state is not
    // "invisible").
    static bool accessiblyShown(QQuickItem *item);

    // Saves the window as <screenshotDir>/<name>.png. The path written, or empty on failure.
    QString saveScreenshot(const QString &name) const;

    // The shown part of the visual tree, one named item per line, indented (for failure messages).
    QString dumpTree() const;

    // Signs in through the sign-in screen from its phone step: picks the area code the screen shows
    // (China mainland by default), types `phone`, asks for a code, types `otp` and submits. Returns
    // empty once the session is signed in, otherwise the step that failed and what was shown.
    QString signIn(const QString &phone, const QString &otp);

private:
    QTemporaryDir m_dir;
    QString m_storagePath;
    QSize m_windowSize {800, 760};
    std::shared_ptr<core::RecordingSink> m_sink;
    std::unique_ptr<RecordingShell> m_shell;
    QStringList m_opened;
    std::unique_ptr<app::AppServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

} // namespace kelo::e2e
