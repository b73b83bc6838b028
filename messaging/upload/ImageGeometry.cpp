/*
 * Pure helpers that turn measured picture sizes into whole-pixel targets, crops and output names
 * for upload preparation. The anonymous helpers clamp every double before it is cast to int, so
 * NaN, huge or fractional inputs cannot overflow the casts. computeDimensionsWithinPixelBudget and
 * computeCropForAspectRatioRange take doubles and floor them themselves, so callers may pass raw
 * or fractional sizes.
 */
#include "messaging/upload/ImageGeometry.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kelo::messaging {

namespace {

// floor(value), at least 1, and never past what an int holds; a value that is not a number counts as 1.
double flooredAtLeastOne(double value)
{
    // NaN would pass through std::clamp unchanged, so it is mapped to 1 first; infinities are
    // caught by the clamp.
    if (std::isnan(value)) {
        return 1;
    }
    return std::clamp(std::floor(value), 1.0, double(std::numeric_limits<int>::max()));
}

bool positiveFinite(double value)
{
    return std::isfinite(value) && value > 0;
}

int toPixels(double value)
{
    return int(std::min(value, double(std::numeric_limits<int>::max())));
}

} // namespace

PixelSize computeDimensionsWithinPixelBudget(double width, double height, double budget)
{
    const double w = flooredAtLeastOne(width);
    const double h = flooredAtLeastOne(height);
    // Written as a negated comparison so a NaN budget also returns the floored size unchanged.
    if (!(w * h > budget)) {
        return {int(w), int(h)};
    }
    // Solves newWidth * newWidth * h / w = budget. For 4000x3000 and a budget of 1000000:
    // sqrt(1333333.3) = 1154.7, giving 1154; the height is 1154 * 3000 / 4000 = 865.5, giving 865.
    // Because both sides are floored, 1154 * 865 = 998210 stays within the budget.
    const double newWidth = flooredAtLeastOne(std::sqrt(budget * w / h));
    const double newHeight = flooredAtLeastOne(newWidth * h / w);
    return {int(newWidth), int(newHeight)};
}

std::optional<CropRect> computeCropForAspectRatioRange(double width, double height, const AspectRatioRange &range)
{
    if (!positiveFinite(width) || !positiveFinite(height) || !positiveFinite(range.min) || !positiveFinite(range.max)
        || range.min > range.max) {
        return std::nullopt;
    }
    const double ratio = width / height;
    if (ratio > range.max) {
        // Too wide: the height is kept and the width trimmed to height * max. For 3000x1000 with
        // max 2, newWidth is 2000 and x is floor(1000 / 2) = 500, giving {500, 0, 2000, 1000}.
        const double newWidth = std::max(1.0, std::floor(height * range.max));
        // A ratio only slightly above max can floor back to the full width; then cropping would
        // change nothing.
        if (newWidth >= width) {
            return std::nullopt;
        }
        const double x = std::max(0.0, std::floor((width - newWidth) / 2));
        return CropRect {toPixels(x), 0, toPixels(newWidth), toPixels(std::floor(height))};
    }
    if (ratio < range.min) {
        // Too tall: the width is kept and the height trimmed to width / min, centred vertically.
        const double newHeight = std::max(1.0, std::floor(width / range.min));
        if (newHeight >= height) {
            return std::nullopt;
        }
        const double y = std::max(0.0, std::floor((height - newHeight) / 2));
        return CropRect {0, toPixels(y), toPixels(std::floor(width)), toPixels(newHeight)};
    }
    return std::nullopt;
}

QString jpegUploadFileName(const QString &fileName)
{
    // Matches only a final dot segment with no slash after it. "a.tar.gz" becomes "a.tar.jpg", a
    // name without a dot just gains ".jpg", and ".hidden" becomes ".jpg".
    static const QRegularExpression lastExtension(QStringLiteral("\\.[^/.]*$"));
    QString base = fileName.trimmed();
    if (base.isEmpty()) {
        return QStringLiteral("image.jpg");
    }
    base.remove(lastExtension);
    return base + QStringLiteral(".jpg");
}

} // namespace kelo::messaging
