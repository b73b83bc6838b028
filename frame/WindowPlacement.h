#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWindow>

#include <functional>
#include <optional>

namespace kelo::core {
class LocalStorage;
}

namespace kelo::frame {

// What is remembered of the window between runs.
struct WindowState {
    QRect geometry; // the normal (not maximised) geometry, in device-independent points
    bool maximized = false;
    int listWidth = 0; // the splitter's list width; 0 = never moved
    QString screenSetup; // the screens it was on (see screenSetupOf)
};

// The screens' available areas, as a text that changes when a screen is added, removed, moved or
// resized.
QString screenSetupOf(const QList<QRect> &availableScreens);

// Where the window opens: the saved geometry on the same screen setup, kept on a screen; else the
// saved size (or `defaultSize`) centred on the first screen. Never smaller than `minimum` nor larger
// than the screen it is on.
QRect placeWindow(const std::optional<WindowState> &saved, const QList<QRect> &availableScreens,
    const QSize &defaultSize, const QSize &minimum);

QString encodeWindowState(const WindowState &state);
std::optional<WindowState> decodeWindowState(const QString &text);

// Remembers the window (geometry, maximised, splitter) in local storage and puts it back at start.
// Exposed to QML as `WindowMemory` by the composition root.
class WindowMemory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int listWidth READ listWidth WRITE setListWidth NOTIFY listWidthChanged)

public:
    explicit WindowMemory(core::LocalStorage &storage, QObject *parent = nullptr);
    static WindowMemory *create(QQmlEngine *qml, QJSEngine *js);

    int listWidth() const { return m_listWidth; }
    void setListWidth(int width);

    // Places `window` where it was, shows it (maximised if it was) and keeps what it does from then on.
    Q_INVOKABLE void restore(QWindow *window);
    // Writes the window's state now (also done when the window closes).
    Q_INVOKABLE void save(QWindow *window);

signals:
    void listWidthChanged();

private:
    core::LocalStorage &m_storage;
    int m_listWidth = 0;
    QRect m_normalGeometry;
};

} // namespace kelo::frame
