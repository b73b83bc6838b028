#pragma once

#include <QSizeF>
#include <QString>
#include <optional>

// Where a message's action menu opens: the pressed bubble's rectangle in window coordinates, and the
// menu placed above it when it fits, else below, kept inside the window's safe margins.
namespace kelo::chat {

struct AnchorRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const AnchorRect &, const AnchorRect &) = default;
};

// The bubble's rectangle derived from a press: (pageX - locationX, pageY - locationY) with the
// bubble's measured size. Nothing unless all six numbers are finite and the size is positive.
std::optional<AnchorRect> computeVisibleAnchorFromTouch(
    double pageX, double pageY, double locationX, double locationY, double width, double height);

// The anchor to use: a fallback that is given wins (it is at hand at once); otherwise the
// measurement when it is finite with a positive size; otherwise nothing.
std::optional<AnchorRect> resolveMeasuredAnchor(
    const std::optional<AnchorRect> &measured, const std::optional<AnchorRect> &fallback);

struct MenuPlacementOptions {
    double gap = 8;
    double sideMargin = 12;
    double safeTop = 12;
    double safeBottom = 12;
    std::optional<double> safeLeft; // at least sideMargin
    std::optional<double> safeRight; // at least sideMargin
};

struct MenuPosition {
    double left = 0;
    double top = 0;
    QString placement; // "above" or "below"
    double pointerX = 0; // the pointer's x inside the menu, at least 20 from either end
    friend bool operator==(const MenuPosition &, const MenuPosition &) = default;
};

MenuPosition computeMessageActionMenuPosition(
    const AnchorRect &anchor, QSizeF menu, QSizeF window, const MenuPlacementOptions &options = {});

} // namespace kelo::chat
