#pragma once

#include <QString>
#include <optional>

// Sizes, crops and names of pictures prepared for upload. Pure functions, safe on any thread.
namespace kelo::messaging {

// Files larger than this are re-compressed before upload.
inline constexpr qint64 IMAGE_UPLOAD_COMPRESSION_THRESHOLD_BYTES = 204800;
// Pixel budget: larger pictures are scaled down to fit.
inline constexpr double IMAGE_UPLOAD_MAX_PIXELS = 1000000;
// JPEG qualities (0-100) of the three preparation steps.
inline constexpr int IMAGE_UPLOAD_CROP_QUALITY = 92;
inline constexpr int IMAGE_UPLOAD_SCALE_QUALITY = 88;
inline constexpr int IMAGE_UPLOAD_RECOMPRESS_QUALITY = 72;
// The type of every transformed picture.
inline constexpr char IMAGE_UPLOAD_OUTPUT_MIME_TYPE[] = "image/jpeg";

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize &, const PixelSize &) = default;
};

// Whole-pixel width and height (each at least 1) whose product fits `budget`, keeping the ratio.
// Sizes already within the budget come back floored but otherwise unchanged.
PixelSize computeDimensionsWithinPixelBudget(double width, double height, double budget);

// Accepted width/height ratios.
struct AspectRatioRange {
    double min = 0;
    double max = 0;
};

struct CropRect {
    int originX = 0;
    int originY = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const CropRect &, const CropRect &) = default;
};

// The centred crop that brings a picture's ratio into `range`, or nothing when no crop is needed
// (or a size or bound is not a positive finite number, or min > max).
std::optional<CropRect> computeCropForAspectRatioRange(double width, double height, const AspectRatioRange &range);

// The upload name of a transformed picture: the trimmed input name with its last extension replaced
// by ".jpg" ("IMG_1.HEIC" -> "IMG_1.jpg"), or "image.jpg" when the trimmed name is empty.
QString jpegUploadFileName(const QString &fileName);

} // namespace kelo::messaging
