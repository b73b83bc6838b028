/*
 * Builds the real application for end-to-end tests and drives it as a person or a screen reader
 * would. start() fills AppServicesOptions with the test server's addresses, this harness's
 * temporary storage, the recording sink and the recording shell, lets `customize` change them,
 * then makes the services, the QML engine and the window, in that order. Lookups walk the window's
 * visual tree by objectName; input goes to the window through QTest or to an item through its
 * accessible press action. signIn chains these steps, and every failure returns text ending in
 * dumpTree(). Lookups and input only act once start() has produced a window; before that they
 * return null, false or empty.
 */
#include "tests/e2e/AppHarness.h"

#include "app/AppRuntime.h"
#include "app/AppServices.h"
#include "core/analytics/AnalyticsSink.h"
#include "core/session/AuthStore.h"
#include "messaging/DesktopNotifications.h"
#include "shell/FontRegistry.h"

#include <QAccessible>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace kelo::e2e {

namespace {

// Depth-first preorder over childItems: a parent is appended before its children, so out[0] is the
// first match in that order. Hidden items are collected too; callers filter on visibility.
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

void dumpItem(QQuickItem *item, int depth, QString &out)
{
    // An invisible item's whole subtree is skipped, because isVisible() is already false for every
    // descendant of a hidden item.
    if (item == nullptr || !item->isVisible()) {
        return;
    }
    // Unnamed items print nothing and pass their own depth on, so only named items indent. For
    // example, a named Root at depth 0 whose unnamed child holds a named Row prints Row with 2
    // spaces, not 4.
    int childDepth = depth;
    if (!item->objectName().isEmpty()) {
        // Position in scene coordinates, so rows from different parents can be compared directly.
        const QPointF at = item->mapToScene(QPointF(0, 0));
        out += QString(depth * 2, QLatin1Char(' '))
            + QStringLiteral("%1 [%2] (%3,%4 %5x%6)%7\n")
                  .arg(item->objectName(), QString::fromLatin1(item->metaObject()->className()))
                  .arg(at.x())
                  .arg(at.y())
                  .arg(item->width())
                  .arg(item->height())
                  .arg(item->hasActiveFocus() ? QStringLiteral(" focus") : QString());
        childDepth = depth + 1;
    }
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        dumpItem(child, childDepth, out);
    }
}

} // namespace

// The desktop shell as the application sees it: permission granted, notifications recorded, the
// window's focus as the test sets it.
class RecordingShell final : public messaging::DesktopShellPort {
public:
    // Permission is always granted, so the application's notification path never stops at a
    // permission check.
    QCoro::Task<bool> isPermissionGranted() override { co_return true; }
    QCoro::Task<bool> requestPermission() override { co_return true; }
    QCoro::Task<> notify(QString title, QString body, QString tag) override
    {
        shown.append({std::move(title), std::move(body), std::move(tag)});
        co_return;
    }
    QCoro::Task<> setBadgeCount(std::optional<qint64>) override { co_return; }
    QCoro::Task<> openUrl(QString) override { co_return; }
    bool windowHasFocus() const override { return focused; }

    QList<ShownNotification> shown;
    // Starts true, so the shell reports a focused window until the test calls
    // setWindowFocused(false).
    bool focused = true;
};

void prepareTestProgram()
{
    // Makes QStandardPaths return test-only locations, so caches and settings from a run stay out
    // of the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    // Must be set before any engine loads QtQuick.Controls, because the style is fixed once the
    // controls are first imported.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    shell::FontRegistry::registerDesignFonts();
}

void failOnQmlWarnings()
{
    // QTest::failOnWarning covers only the test function currently running, so it has to be
    // installed again in each init(). It matches messages located in a qrc: QML file,
    // QQmlComponent errors, TypeError or ReferenceError as whole words, and "Cannot
    // assign/read/instantiate/anchor".
    QTest::failOnWarning(QRegularExpression(QStringLiteral(
        R"(^qrc:/|^QQmlComponent|\b(TypeError|ReferenceError)\b|Cannot (assign|read|instantiate|anchor))")));
}

QString screenshotDir()
{
    // KELO_SCREENSHOT_DIR is a string macro supplied at build time.
    return QStringLiteral(KELO_SCREENSHOT_DIR);
}

AppHarness::AppHarness()
    : m_sink(std::make_shared<core::RecordingSink>())
    , m_shell(std::make_unique<RecordingShell>())
{
}

const QList<ShownNotification> &AppHarness::notifications() const
{
    return m_shell->shown;
}

void AppHarness::setWindowFocused(bool focused)
{
    m_shell->focused = focused;
}

AppHarness::~AppHarness()
{
    // The members that follow outlive the services: m_shell and m_sink, which the options point
    // to, are declared before m_services, so they are destroyed after it.
    m_engine.reset(); // the screens go before the services they use
    m_services.reset();
}

QString AppHarness::start(const QUrl &apiBase, const QUrl &wsUrl)
{
    // QTemporaryDir can fail to create its folder; in that case nothing is started.
    if (!m_dir.isValid()) {
        return QStringLiteral("no temporary directory: ") + m_dir.errorString();
    }
    app::AppServicesOptions options;
    options.apiBaseUrl = apiBase.toString(QUrl::StripTrailingSlash);
    // The default QUrl{} is invalid, so the option keeps its own default when no socket address is
    // given.
    if (wsUrl.isValid()) {
        options.wsUrl = wsUrl.toString();
    }
    options.storagePath = m_storagePath.isEmpty() ? m_dir.filePath(QStringLiteral("storage.json")) : m_storagePath;
    options.sessionInMemory = true;
    options.analyticsSink = m_sink;
    // Captures this, so the harness must outlive the services; the destructor resets them first.
    options.openUrl = [this](const QString &address) { m_opened.append(address); };
    options.desktopShell = m_shell.get();
    // Runs after every default is set, so a test can override any of them.
    if (customize) {
        customize(options);
    }
    m_services = std::make_unique<app::AppServices>(std::move(options));
    m_engine = std::make_unique<QQmlApplicationEngine>();
    app::configureEngine(*m_engine);
    // The services are handed to the engine and started before the root loads, so QML bindings
    // find them during the first evaluation.
    m_services->provideTo(*m_engine);
    m_services->start();
    const QString failure = app::loadRoot(*m_engine, app::rootUrl());
    if (!failure.isEmpty()) {
        return failure;
    }
    // value(0) gives null when nothing loaded, and qobject_cast gives null when the root is not a
    // QQuickWindow.
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
    if (m_window == nullptr) {
        return QStringLiteral("the root is not a window");
    }
    // The size is applied before show(), so the first exposed frame already has the test's size.
    if (m_windowSize.isValid()) {
        m_window->resize(m_windowSize);
    }
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window)) {
        return QStringLiteral("the window was never exposed");
    }
    // Activation matters because Qt Quick grants active focus only in an active window, and typed
    // keys go to the active focus item.
    m_window->requestActivate();
    if (!QTest::qWaitForWindowActive(m_window)) {
        return QStringLiteral("the window never became active");
    }
    return {};
}

app::AppServices &AppHarness::services()
{
    // Q_ASSERT only checks in debug builds; the precondition is a start() that got as far as
    // making the services.
    Q_ASSERT(m_services);
    return *m_services;
}

core::RecordingSink &AppHarness::analytics()
{
    return *m_sink;
}

QQuickItem *AppHarness::item(const QString &name) const
{
    QList<QQuickItem *> found;
    collectNamed(m_window ? m_window->contentItem() : nullptr, name, found);
    // value(0) returns null when nothing matched.
    return found.value(0);
}

QQuickItem *AppHarness::visible(const QString &name) const
{
    return visibleIn(m_window ? m_window->contentItem() : nullptr, name);
}

QQuickItem *AppHarness::visibleIn(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    collectNamed(root, name, found);
    // Every match is collected first, so a hidden item earlier in tree order is passed over in
    // favour of a later shown one.
    for (QQuickItem *candidate : std::as_const(found)) {
        if (candidate->isVisible()) {
            return candidate;
        }
    }
    return nullptr;
}

QQuickItem *AppHarness::waitVisible(const QString &name, int timeoutMs) const
{
    QQuickItem *found = nullptr;
    // qWaitFor processes events between polls. The lambda stores each lookup in `found`, so the
    // pointer returned is the one that made the condition true.
    if (!QTest::qWaitFor([&] { return (found = visible(name)) != nullptr; }, timeoutMs)) {
        return nullptr;
    }
    return found;
}

void AppHarness::typeText(const QString &text) const
{
    for (const QChar c : text) {
        // Each character becomes one key click on the window, which delivers it to the focus item;
        // nothing is typed unless an item holds active focus.
        QTest::keyClick(m_window, c.toLatin1());
    }
}

void AppHarness::pressKey(int key) const
{
    // The int is cast to Qt::Key as is, so callers pass Qt::Key values such as Qt::Key_Return.
    QTest::keyClick(m_window, Qt::Key(key));
}

bool AppHarness::click(QQuickItem *target) const
{
    if (target == nullptr || !target->isVisible() || m_window == nullptr) {
        return false;
    }
    // Maps the centre into scene coordinates, which equal window coordinates for a Quick window.
    // An item at scene (100,40) sized 200x60 is clicked at (200,70). The click lands on whatever
    // is topmost at that point.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool AppHarness::press(QQuickItem *target) const
{
    // Needs no window and no free point on screen: the action goes straight to the item's
    // accessible interface.
    if (target == nullptr || !target->isVisible()) {
        return false;
    }
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(target);
    QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
    // Items whose accessible interface offers no press action (plain text, for example) report
    // false instead of being clicked.
    if (actions == nullptr || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
        return false;
    }
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

QString AppHarness::accessibleText(QQuickItem *target)
{
    QAccessibleInterface *accessible = target ? QAccessible::queryAccessibleInterface(target) : nullptr;
    if (accessible == nullptr) {
        return {};
    }
    const QString name = accessible->text(QAccessible::Name);
    // Falls back to Value when Name is empty, as with text fields whose content is their value.
    return name.isEmpty() ? accessible->text(QAccessible::Value) : name;
}

bool AppHarness::accessiblyShown(QQuickItem *target)
{
    QAccessibleInterface *accessible = target ? QAccessible::queryAccessibleInterface(target) : nullptr;
    return accessible != nullptr && !accessible->state().invisible;
}

QString AppHarness::saveScreenshot(const QString &name) const
{
    if (m_window == nullptr) {
        return {};
    }
    const QImage frame = m_window->grabWindow();
    const QString out = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
    // Any failure returns empty: an empty grab, a folder that cannot be made, or a failed write.
    if (frame.isNull() || !QDir().mkpath(QFileInfo(out).absolutePath()) || !frame.save(out)) {
        return {};
    }
    return out;
}

QString AppHarness::dumpTree() const
{
    if (m_window == nullptr) {
        return {};
    }
    QString out;
    // QDebug writes into `out`; nospace() stops it adding spaces between the streamed parts.
    QDebug(&out).nospace() << "active focus: " << m_window->activeFocusItem() << "\n";
    dumpItem(m_window->contentItem(), 0, out);
    return out;
}

QString AppHarness::signIn(const QString &phone, const QString &otp)
{
    // Each failure message names the step, then lists what was on screen at that moment.
    const auto failed = [this](const QString &step) { return step + QStringLiteral("; shown:\n") + dumpTree(); };
    QQuickItem *phoneField = waitVisible(QStringLiteral("loginPhoneField"), kNetworkTimeoutMs);
    if (phoneField == nullptr) {
        return failed(QStringLiteral("no phone field"));
    }
    // Typing is only sent once the field has active focus, since keys go to the focus item.
    if (!QTest::qWaitFor([&] { return phoneField->hasActiveFocus(); }, 5000)) {
        return failed(QStringLiteral("the phone field never took the focus"));
    }
    typeText(phone);
    QQuickItem *getCode = visible(QStringLiteral("loginGetCode"));
    // The button is found right after typing; the wait covers it becoming enabled only once the
    // typed number has been taken in.
    if (getCode == nullptr || !QTest::qWaitFor([&] { return getCode->isEnabled(); }, 5000)) {
        return failed(QStringLiteral("\"Get code\" stayed disabled after typing ") + phone);
    }
    click(getCode);
    // The network timeout applies because the code step appears only after the server answers the
    // code request.
    QQuickItem *field = waitVisible(QStringLiteral("cellsField"), kNetworkTimeoutMs);
    if (field == nullptr || !QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 5000)) {
        return failed(QStringLiteral("the code step never showed a focused code field"));
    }
    typeText(otp);
    QQuickItem *submit = visible(QStringLiteral("loginSubmit"));
    if (submit == nullptr || !QTest::qWaitFor([&] { return submit->isEnabled(); }, 5000)) {
        return failed(QStringLiteral("\"Sign in\" stayed disabled after typing the code"));
    }
    click(submit);
    // Success is judged by the auth store's status rather than the screen, so it holds regardless
    // of which screen follows sign-in.
    if (!QTest::qWaitFor(
            [&] { return m_services->authStore().status() == QLatin1String("authed"); }, kNetworkTimeoutMs)) {
        return failed(QStringLiteral("not signed in after submitting the code"));
    }
    return {};
}

} // namespace kelo::e2e
