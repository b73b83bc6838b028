#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

namespace kelo::frame {

// How a desktop window splits between the conversation list and the open chat. A window wide
// enough for the narrowest list beside the narrowest readable chat shows both; a narrower one shows
// one screen at a time.
namespace desktop_layout {

inline constexpr int LIST_MINIMUM = 280;
inline constexpr int LIST_MAXIMUM = 420;
inline constexpr int LIST_DEFAULT = 340;
inline constexpr int CHAT_MINIMUM = 580;
inline constexpr int TWO_PANE_MINIMUM = LIST_MINIMUM + CHAT_MINIMUM;

bool twoPanesFit(int windowWidth);

// The list's width for a wanted width (the splitter's, or the remembered one): within the list's
// limits and never narrowing the chat below its minimum.
int listWidth(int wanted, int windowWidth);

// Screens that open beside the list: a chat and what opens from one (its settings, reminders, gift
// records, the costume editor).
bool opensBesideList(const QString &route);

// A chat itself (a group or the private chat with the octopus).
bool isChatRoute(const QString &route);

// Whether a route stack (bottom first) shows as list + detail: the Messages tab at the bottom and
// only screens that open beside the list above it.
bool stackSplits(const QStringList &routesBottomFirst);

// The chat that Alt+Down (step 1) or Alt+Up (step -1) opens from `current` in the list's `order`:
// its neighbour; when `current` has left the list, the chat now at `lastIndex` (its last place) for a
// step down or the one before it for a step up; with no chat open, the first or the last. Empty past
// either end.
QString neighbourChat(const QStringList &order, const QString &current, int lastIndex, int step);

} // namespace desktop_layout

// The rules above for QML, as the singleton `DesktopLayout`.
class DesktopLayoutRules : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DesktopLayout)
    QML_SINGLETON
    Q_PROPERTY(int listDefault READ listDefault CONSTANT)

public:
    using QObject::QObject;

    static int listDefault() { return desktop_layout::LIST_DEFAULT; }
    Q_INVOKABLE static bool twoPanesFit(int windowWidth) { return desktop_layout::twoPanesFit(windowWidth); }
    Q_INVOKABLE static int listWidth(int wanted, int windowWidth)
    {
        return desktop_layout::listWidth(wanted, windowWidth);
    }
    Q_INVOKABLE static bool stackSplits(const QStringList &routes) { return desktop_layout::stackSplits(routes); }
    // Whether the tabs are at the bottom of the stack (signed in and past onboarding).
    Q_INVOKABLE static bool tabsAtBottom(const QStringList &routes)
    {
        return !routes.isEmpty() && routes.first().startsWith(QLatin1String("(main)/"));
    }
};

} // namespace kelo::frame
