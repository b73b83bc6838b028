/*
 * Saves and restores a window's normal geometry, maximised flag and splitter width as one compact
 * JSON string under a single local-storage key. restore decodes that string and lets placeWindow
 * choose a rectangle against the current screens' available areas. It then shows the window and
 * tracks its geometry while the window is in no special state. save runs when called or when the
 * application quits, and writes the tracked geometry with a text fingerprint of the screen layout.
 * placeWindow reuses the saved position only when that fingerprint matches, so a changed monitor
 * setup recentres the window.
 */
#include "WindowPlacement.h"

#include "core/LocalStorage.h"
#include "shell/QmlSingleton.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace kelo::frame {

namespace {

const QString STORAGE_KEY = QStringLiteral("window.placement");

// How much of a window must lie on a screen to stay where it is: its title bar's height across
// half its width, so it can always be grabbed and moved.
constexpr int GRAB_HEIGHT = 40;

// Each screen's available area leaves out taskbars and docks. The first entry comes from
// QGuiApplication's first screen, which placeWindow uses as its fallback screen.
QList<QRect> availableScreens()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

// Each dimension is clamped between the minimum and the screen size, and the minimum wins when it
// is larger. For example, wanted 3000 wide on a 1920 screen gives 1920 with minimum 800, but 2000
// with minimum 2000.
QSize fitted(const QSize &wanted, const QSize &minimum, const QRect &screen)
{
    return QSize(std::clamp(wanted.width(), minimum.width(), std::max(minimum.width(), screen.width())),
        std::clamp(wanted.height(), minimum.height(), std::max(minimum.height(), screen.height())));
}

// The rectangle is centred first, then its top-left is pushed back onto the screen. An oversize
// window therefore overhangs only to the right and bottom, and its title bar stays reachable.
QRect centred(const QSize &size, const QRect &screen)
{
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(screen.center());
    rect.moveTop(std::max(rect.top(), screen.top()));
    rect.moveLeft(std::max(rect.left(), screen.left()));
    return rect;
}

} // namespace

// Two 1920x1040 areas at 0,0 and 1920,0 give "1920x1040+0+0;1920x1040+1920+0". The text follows
// the list order, so a reordered screen list also counts as a different setup.
QString screenSetupOf(const QList<QRect> &availableScreens)
{
    QStringList parts;
    for (const QRect &area : availableScreens) {
        parts.append(QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()));
    }
    return parts.join(QLatin1Char(';'));
}

QRect placeWindow(const std::optional<WindowState> &saved, const QList<QRect> &availableScreens,
    const QSize &defaultSize, const QSize &minimum)
{
    // With no screens, the default size at the origin serves as the screen area, so the result is
    // the default size centred on itself.
    const QRect primary = availableScreens.isEmpty() ? QRect(0, 0, defaultSize.width(), defaultSize.height())
                                                     : availableScreens.first();
    if (!saved || !saved->geometry.isValid()) {
        return centred(fitted(defaultSize, minimum, primary), primary);
    }
    const QRect &wanted = saved->geometry;
    // The saved position is reused only on an identical setup. The grab strip is the middle half
    // of the top 40 points: a 1000x700 window at 100,50 gives 350,50 500x40, which must lie wholly
    // inside one screen's area.
    if (saved->screenSetup == screenSetupOf(availableScreens)) {
        const QRect grab(
            wanted.left() + wanted.width() / 4, wanted.top(), std::max(1, wanted.width() / 2), GRAB_HEIGHT);
        for (const QRect &screen : availableScreens) {
            if (screen.contains(grab)) {
                // The position is kept as saved and only the size is clamped to that screen, so
                // the window may still run past the screen's right or bottom edge.
                QRect placed(wanted.topLeft(), fitted(wanted.size(), minimum, screen));
                return placed;
            }
        }
    }
    // If the setup changed or no screen holds the strip, the saved size is kept but the window is
    // centred on the first screen.
    return centred(fitted(wanted.size(), minimum, primary), primary);
}

QString encodeWindowState(const WindowState &state)
{
    const QJsonObject object {
        {QStringLiteral("x"), state.geometry.x()},
        {QStringLiteral("y"), state.geometry.y()},
        {QStringLiteral("width"), state.geometry.width()},
        {QStringLiteral("height"), state.geometry.height()},
        {QStringLiteral("maximized"), state.maximized},
        {QStringLiteral("listWidth"), state.listWidth},
        {QStringLiteral("screens"), state.screenSetup},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<WindowState> decodeWindowState(const QString &text)
{
    // Malformed text or non-object JSON yields nullopt, and restore then falls back to the default
    // placement.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    constexpr int LIMIT = 100000; // points; anything beyond is not a window we made
    // A missing, non-numeric or non-integral field reads as -LIMIT-1, one below every allowed
    // range, so the check below rejects it.
    const auto number = [&object](const char *key) { return object.value(QLatin1String(key)).toInt(-LIMIT - 1); };
    const int x = number("x");
    const int y = number("y");
    const int width = number("width");
    const int height = number("height");
    // Width and height must be at least 1, which rejects an empty rectangle. x and y may be
    // negative for screens placed left of or above another.
    const auto inRange = [](int value, int low) { return value >= low && value <= LIMIT; };
    if (!inRange(x, -LIMIT) || !inRange(y, -LIMIT) || !inRange(width, 1) || !inRange(height, 1)) {
        return std::nullopt;
    }
    WindowState state;
    state.geometry = QRect(x, y, width, height);
    state.maximized = object.value(QStringLiteral("maximized")).toBool();
    // A missing listWidth reads as 0 (never moved). Out-of-range values are clamped rather than
    // rejecting the whole state.
    state.listWidth = std::clamp(object.value(QStringLiteral("listWidth")).toInt(), 0, LIMIT);
    // A setup text cut at 1000 characters no longer matches screenSetupOf, which only costs the
    // saved position.
    state.screenSetup = object.value(QStringLiteral("screens")).toString().left(1000);
    return state;
}

WindowMemory::WindowMemory(core::LocalStorage &storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
{
    // Only the splitter width is taken here, so listWidth holds the saved value from construction
    // on. The geometry is read again in restore.
    if (const auto stored = m_storage.get(STORAGE_KEY)) {
        if (const auto state = decodeWindowState(*stored)) {
            m_listWidth = state->listWidth;
        }
    }
}

WindowMemory *WindowMemory::create(QQmlEngine *, QJSEngine *js)
{
    return qmlSingletonFrom<WindowMemory>(js);
}

void WindowMemory::setListWidth(int width)
{
    // Equal values emit no notification. The new width reaches storage only when save runs.
    if (width == m_listWidth) {
        return;
    }
    m_listWidth = width;
    emit listWidthChanged();
}

void WindowMemory::restore(QWindow *window)
{
    if (window == nullptr) {
        return;
    }
    std::optional<WindowState> saved;
    if (const auto stored = m_storage.get(STORAGE_KEY)) {
        saved = decodeWindowState(*stored);
    }
    // The window's current size and minimum are used as the default and the lower bound, so both
    // must be set before restore.
    const QRect placed = placeWindow(saved, availableScreens(), window->size(), window->minimumSize());
    window->setGeometry(placed);
    // The tracked geometry is seeded with the placed rectangle. A maximised show reports the
    // maximised geometry, which track ignores, so without this seed save would have no normal
    // geometry to write.
    m_normalGeometry = placed;
    if (saved && saved->maximized) {
        window->showMaximized();
    } else {
        window->show();
    }
    // The normal geometry is what comes back: a maximised or full-screen window's own is not.
    const auto track = [this, window] {
        // Only changes made in the normal state are recorded, so save writes the size the window
        // returns to when un-maximised.
        if (window->windowStates() == Qt::WindowNoState) {
            m_normalGeometry = window->geometry();
        }
    };
    // With this as the context object, these connections end when WindowMemory is destroyed.
    connect(window, &QWindow::xChanged, this, track);
    connect(window, &QWindow::yChanged, this, track);
    connect(window, &QWindow::widthChanged, this, track);
    connect(window, &QWindow::heightChanged, this, track);
    // The QPointer turns a window already destroyed by quit time into nullptr, which save ignores.
    connect(qApp, &QCoreApplication::aboutToQuit, this,
        [this, guarded = QPointer<QWindow>(window)] { save(guarded.data()); });
}

void WindowMemory::save(QWindow *window)
{
    if (window == nullptr) {
        return;
    }
    WindowState state;
    // Falls back to the window's live geometry when restore never ran on it.
    state.geometry = m_normalGeometry.isValid() ? m_normalGeometry : window->geometry();
    // testFlag reports maximised even when other state flags are set as well.
    state.maximized = window->windowStates().testFlag(Qt::WindowMaximized);
    state.listWidth = m_listWidth;
    state.screenSetup = screenSetupOf(availableScreens());
    m_storage.set(STORAGE_KEY, encodeWindowState(state));
}

} // namespace kelo::frame
