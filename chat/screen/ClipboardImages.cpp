/*
 * Turns pasted or dropped data into local image files, and those files into measured picked images
 * for the composer, so a bare picture is first written out as a PNG and then follows the same path
 * as a dropped file.
 */
#include "chat/screen/ClipboardImages.h"

#include "messaging/upload/ImagePickers.h"

#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUuid>

namespace kelo::chat {

QList<QUrl> imageFilesIn(const QList<QUrl> &urls)
{
    const QMimeDatabase types;
    QList<QUrl> files;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile()) {
            continue;
        }
        const QFileInfo info(url.toLocalFile());
        // Non-files and files whose MIME type is not "image/" are skipped silently.
        if (info.isFile() && types.mimeTypeForFile(info).name().startsWith(QLatin1String("image/"))) {
            files.append(url);
        }
    }
    return files;
}

QList<QUrl> extractImageFiles(const QMimeData &data, const QString &workDir)
{
    // Listed files win even when the data also carries a picture, and non-image entries among them
    // are dropped.
    if (data.hasUrls()) {
        return imageFilesIn(data.urls());
    }
    if (!data.hasImage() || workDir.isEmpty()) {
        return {};
    }
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull()) {
        return {};
    }
    QDir dir(workDir);
    // A fresh folder per paste keeps repeated pastes from overwriting earlier files of the same
    // name.
    const QString folder = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!dir.mkpath(folder)) {
        return {};
    }
    const QString path = dir.filePath(folder + QStringLiteral("/pasted-image.png"));
    if (!image.save(path, "PNG")) {
        return {};
    }
    return {QUrl::fromLocalFile(path)};
}

std::optional<QList<messaging::PickedImage>> filesToPickedAssets(const QList<QUrl> &files)
{
    QList<messaging::PickedImage> assets;
    for (const QUrl &file : files) {
        messaging::PickedImage picked = messaging::describePickedFile(file);
        // A missing or zero dimension means decoding failed; returning here discards the assets
        // already measured.
        if (!picked.width || !picked.height) {
            return std::nullopt;
        }
        assets.append(picked);
    }
    return assets;
}

} // namespace kelo::chat
