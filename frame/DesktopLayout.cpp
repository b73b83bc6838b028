/*
 * Stateless width and route rules for the desktop split view. They take their limits from the
 * header constants and share only the Messages tab's route.
 */
#include "DesktopLayout.h"

#include <algorithm>

namespace kelo::frame::desktop_layout {

namespace {

const QString MESSAGES_TAB = QStringLiteral("(main)/index");

} // namespace

bool twoPanesFit(int windowWidth)
{
    return windowWidth >= TWO_PANE_MINIMUM;
}

int listWidth(int wanted, int windowWidth)
{
    // The list may take what the chat's minimum leaves, but never less than its own minimum.
    // Window 1000: room 420, so wanted 500 gives 420. Window 800: room 220 is raised to 280, so
    // any wanted width gives 280.
    const int roomLeft = std::max(LIST_MINIMUM, windowWidth - CHAT_MINIMUM);
    return std::clamp(wanted, LIST_MINIMUM, std::min(LIST_MAXIMUM, roomLeft));
}

bool opensBesideList(const QString &route)
{
    static const QStringList routes {
        QStringLiteral("chat/dm/[conversationId]"),
        QStringLiteral("chat/group/[conversationId]"),
        QStringLiteral("dm/[conversationId]"),
        QStringLiteral("group/[conversationId]"),
        QStringLiteral("gifts/[spaceNo]"),
        QStringLiteral("reminders/[conversationId]"),
        QStringLiteral("costume"),
    };
    return routes.contains(route);
}

bool isChatRoute(const QString &route)
{
    return route == QLatin1String("chat/dm/[conversationId]") || route == QLatin1String("chat/group/[conversationId]");
}

bool stackSplits(const QStringList &routesBottomFirst)
{
    // A stack holding only the Messages tab also splits, since all_of over an empty range is true.
    if (routesBottomFirst.isEmpty() || routesBottomFirst.first() != MESSAGES_TAB) {
        return false;
    }
    return std::all_of(routesBottomFirst.begin() + 1, routesBottomFirst.end(), opensBesideList);
}

QString neighbourChat(const QStringList &order, const QString &current, int lastIndex, int step)
{
    if (order.isEmpty() || step == 0) {
        return {};
    }
    qsizetype target = 0;
    // `at` is -1 both when no chat is open and when the open one is no longer listed; the current
    // text and lastIndex tell these apart.
    const qsizetype at = current.isEmpty() ? -1 : order.indexOf(current);
    if (at >= 0) {
        // Example: b at index 1 left [a, b, c], so order is now [a, c] with lastIndex 1; a step
        // down gives c and a step up gives a.
        target = at + (step > 0 ? 1 : -1);
    } else if (!current.isEmpty() && lastIndex >= 0) {
        // The open chat is gone from the list: the rows after it moved up into its place.
        target = step > 0 ? lastIndex : lastIndex - 1;
    } else {
        target = step > 0 ? 0 : order.size() - 1;
    }
    // There is no wrapping: stepping past either end returns empty, as does a lastIndex beyond the
    // shortened list.
    if (target < 0 || target >= order.size()) {
        return {};
    }
    return order.at(target);
}

} // namespace kelo::frame::desktop_layout
