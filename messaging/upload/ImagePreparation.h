#pragma once

#include "messaging/upload/ImageGeometry.h"

#include <QCoroTask>
#include <QSize>
#include <QString>
#include <optional>

// Preparing a picked picture for upload: crop into a ratio range, scale into the pixel budget,
// re-compress a large file. Decoding honours the EXIF orientation. The work runs on the thread pool.
namespace kelo::messaging {

// The local path of a file address ("file:///..." or a plain path); empty for anything else.
QString localFilePath(const QString &fileUri);

// The picture's width and height as shown (EXIF orientation applied), or nothing for an empty
// address, an unreadable picture or a non-positive size. Reads the header only where it can.
std::optional<QSize> readImageDimensions(const QString &fileUri);

struct ImagePreparationInput {
    QString fileUri;
    QString fileName;
    QString mimeType;
    bool enableCompression = true;
    std::optional<AspectRatioRange> aspectRatioRange;
};

struct PreparedImage {
    QString fileUri;
    QString fileName;
    QString mimeType;
    bool wasCompressed = false; // a step wrote a new file (inside the work folder)
};

// The steps in order, each on the result of the one before; a step that fails is skipped, so this
// never fails. New files are written into `workDir` (a private folder the caller owns) under fresh
// names; intermediate files are removed. Blocking: call it off the GUI thread.
PreparedImage prepareImageForUpload(const ImagePreparationInput &input, const QString &workDir);

// prepareImageForUpload on the thread pool, awaited.
QCoro::Task<PreparedImage> compressImageBeforeUpload(ImagePreparationInput input, QString workDir);

} // namespace kelo::messaging
