/*
 * Geometry for the message action menu, all stateless. An anchor rectangle comes from a press or
 * from a measurement, with a given fallback taking priority. computeMessageActionMenuPosition then
 * centres the menu on the anchor, clamps it between the side margins, and places it above when it
 * clears safeTop, otherwise below.
 */
#include "chat/screen/MenuPlacement.h"

#include <algorithm>
#include <cmath>

namespace kelo::chat {
namespace {

// min(max(v, lo), max(lo, hi)): when the range is empty the low end wins.
double clampTo(double value, double low, double high)
{
    // Example: low 12 and high -30 (window narrower than the menu) gives 12, so the menu's left
    // edge stays at the margin.
    return std::min(std::max(value, low), std::max(low, high));
}

bool usable(const AnchorRect &rect)
{
    // NaN or infinite values, and zero or negative sizes, make a measurement unusable.
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height)
        && rect.width > 0 && rect.height > 0;
}

} // namespace

std::optional<AnchorRect> computeVisibleAnchorFromTouch(
    double pageX, double pageY, double locationX, double locationY, double width, double height)
{
    for (const double value : {pageX, pageY, locationX, locationY, width, height}) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    // Example: pageX 300 and locationX 40 give x 260.
    return AnchorRect {pageX - locationX, pageY - locationY, width, height};
}

std::optional<AnchorRect> resolveMeasuredAnchor(
    const std::optional<AnchorRect> &measured, const std::optional<AnchorRect> &fallback)
{
    if (fallback) {
        return fallback;
    }
    if (measured && usable(*measured)) {
        return measured;
    }
    return std::nullopt;
}

MenuPosition computeMessageActionMenuPosition(
    const AnchorRect &anchor, QSizeF menu, QSizeF window, const MenuPlacementOptions &options)
{
    // A given safe inset smaller than sideMargin is raised to it: safeLeft 4 with sideMargin 12
    // gives 12.
    const double safeLeft = std::max(options.safeLeft.value_or(options.sideMargin), options.sideMargin);
    const double safeRight = std::max(options.safeRight.value_or(options.sideMargin), options.sideMargin);
    const double centreX = anchor.x + anchor.width / 2;

    MenuPosition position;
    // Example: anchor x 100, width 60, menu 200 wide, window 360. Centre 130 gives left clamp(30,
    // 12, 148) = 30 and pointerX clamp(100, 20, 180) = 100.
    position.left = clampTo(centreX - menu.width() / 2, safeLeft, window.width() - safeRight - menu.width());
    position.pointerX = clampTo(centreX - position.left, 20, menu.width() - 20);
    const double aboveTop = anchor.y - options.gap - menu.height();
    // Above needs no clamping because it only happens when its top already clears safeTop.
    if (aboveTop >= options.safeTop) {
        position.placement = QStringLiteral("above");
        position.top = aboveTop;
    } else {
        position.placement = QStringLiteral("below");
        // When neither side fits, the clamp pulls the menu up inside the window, where it may
        // cover the anchor.
        position.top = clampTo(anchor.y + anchor.height + options.gap, options.safeTop,
            window.height() - options.safeBottom - menu.height());
    }
    return position;
}

} // namespace kelo::chat
