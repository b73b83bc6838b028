#include "messaging/upload/ImagePreparation.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace kelo::messaging {

namespace {

std::optional<QImage> decode(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

// JPEG has no transparency: transparent areas are laid on white rather than left to turn black.
QImage opaque(const QImage &image)
{
    if (!image.hasAlphaChannel()) {
        return image;
    }
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.setDevicePixelRatio(image.devicePixelRatio());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

// Writes `image` as a JPEG under a fresh name in `workDir`; the path, or nothing on failure.
std::optional<QString> saveJpeg(const QImage &image, int quality, const QString &workDir)
{
    if (workDir.isEmpty() || !QFileInfo(workDir).isDir()) {
        return std::nullopt;
    }
    const QString path
        = QDir(workDir).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
    QImageWriter writer(path, QByteArrayLiteral("jpeg"));
    writer.setQuality(quality);
    if (!writer.write(opaque(image))) {
        QFile::remove(path);
        return std::nullopt;
    }
    return path;
}

// Whether a file that would be uploaded as it is carries metadata that can hold where and when a
// picture was taken: EXIF, XMP or IPTC segments of a JPEG, eXIf or XMP chunks of a PNG, EXIF or XMP
// chunks of a WebP. Other formats are taken to carry none.
bool carriesMetadata(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray head = file.read(4 * 1024 * 1024);
    const auto byte = [&head](qsizetype at) { return quint8(head.at(at)); };
    if (head.startsWith("\xFF\xD8")) {
        // JPEG markers up to the image data: APP1 (EXIF, XMP) and APP13 (IPTC).
        qsizetype at = 2;
        while (at + 4 <= head.size() && byte(at) == 0xFF) {
            const quint8 marker = byte(at + 1);
            if (marker == 0xDA || marker == 0xD9) {
                return false;
            }
            if (marker == 0xE1 || marker == 0xED) {
                return true;
            }
            at += 2 + ((qsizetype(byte(at + 2)) << 8) | byte(at + 3));
        }
        return false;
    }
    if (head.startsWith("\x89PNG\r\n\x1A\n")) {
        qsizetype at = 8;
        while (at + 8 <= head.size()) {
            const quint32 length = (quint32(byte(at)) << 24) | (quint32(byte(at + 1)) << 16)
                | (quint32(byte(at + 2)) << 8) | quint32(byte(at + 3));
            const QByteArray type = head.mid(at + 4, 4);
            if (type == "eXIf" || type == "iTXt" || type == "zTXt" || type == "tEXt") {
                if (type == "eXIf" || head.mid(at + 8, 17) == "XML:com.adobe.xmp") {
                    return true;
                }
            }
            if (type == "IDAT" || type == "IEND") {
                return false;
            }
            at += 12 + qsizetype(length);
        }
        return false;
    }
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") {
        return head.contains("EXIF") || head.contains("XMP ");
    }
    return false;
}

} // namespace

QString localFilePath(const QString &fileUri)
{
    const QString trimmed = fileUri.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    const QUrl url(trimmed);
    if (url.isLocalFile()) {
        return url.toLocalFile();
    }
    if (url.scheme().isEmpty()) {
        return trimmed;
    }
    return {};
}

std::optional<QSize> readImageDimensions(const QString &fileUri)
{
    const QString path = localFilePath(fileUri);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The header size is the stored size; a quarter turn of the orientation swaps the sides.
    QSize size = reader.size();
    if (size.isValid()) {
        if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
            size.transpose();
        }
    } else {
        // Formats without a cheap size: decode the whole picture.
        const auto image = decode(path);
        size = image ? image->size() : QSize();
    }
    if (size.width() <= 0 || size.height() <= 0) {
        return std::nullopt;
    }
    return size;
}

PreparedImage prepareImageForUpload(const ImagePreparationInput &input, const QString &workDir)
{
    QString current = localFilePath(input.fileUri);
    QStringList written; // files of ours, in the order they were made
    auto adopt = [&](const QString &path) {
        current = path;
        written.append(path);
    };

    // 1. Crop into the ratio range.
    if (input.aspectRatioRange && !current.isEmpty()) {
        if (const auto size = readImageDimensions(current)) {
            if (const auto crop
                = computeCropForAspectRatioRange(size->width(), size->height(), *input.aspectRatioRange)) {
                if (const auto image = decode(current)) {
                    const QImage cropped = image->copy(crop->originX, crop->originY, crop->width, crop->height);
                    if (const auto path = saveJpeg(cropped, IMAGE_UPLOAD_CROP_QUALITY, workDir)) {
                        adopt(*path);
                    }
                }
            }
        }
    }

    // 2. Scale into the pixel budget.
    if (!current.isEmpty()) {
        if (const auto size = readImageDimensions(current);
            size && double(size->width()) * size->height() > IMAGE_UPLOAD_MAX_PIXELS) {
            const PixelSize target
                = computeDimensionsWithinPixelBudget(size->width(), size->height(), IMAGE_UPLOAD_MAX_PIXELS);
            if (const auto image = decode(current)) {
                const QImage scaled
                    = image->scaled(target.width, target.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                if (const auto path = saveJpeg(scaled, IMAGE_UPLOAD_SCALE_QUALITY, workDir)) {
                    adopt(*path);
                }
            }
        }
    }

    // 3-5. Re-compress a file that is still large.
    if (input.enableCompression && !current.isEmpty()) {
        const QFileInfo info(current);
        if (info.isFile() && info.size() > IMAGE_UPLOAD_COMPRESSION_THRESHOLD_BYTES) {
            if (const auto image = decode(current)) {
                if (const auto path = saveJpeg(*image, IMAGE_UPLOAD_RECOMPRESS_QUALITY, workDir)) {
                    adopt(*path);
                }
            }
        }
    }

    // 6. A picture still going up as it was picked is re-encoded when it carries metadata, so that
    // no location or camera data leaves the machine with it (orientation is applied on decoding).
    if (written.isEmpty() && !current.isEmpty() && carriesMetadata(current)) {
        if (const auto image = decode(current)) {
            if (const auto path = saveJpeg(*image, IMAGE_UPLOAD_CROP_QUALITY, workDir)) {
                adopt(*path);
            }
        }
    }

    // Only the last file of ours is kept.
    for (qsizetype i = 0; i + 1 < written.size(); ++i) {
        QFile::remove(written.at(i));
    }
    if (written.isEmpty()) {
        return {input.fileUri, input.fileName, input.mimeType, false};
    }
    return {QUrl::fromLocalFile(current).toString(), jpegUploadFileName(input.fileName),
        QString::fromLatin1(IMAGE_UPLOAD_OUTPUT_MIME_TYPE), true};
}

QCoro::Task<PreparedImage> compressImageBeforeUpload(ImagePreparationInput input, QString workDir)
{
    QFuture<PreparedImage> work = QtConcurrent::run([input, workDir] { return prepareImageForUpload(input, workDir); });
    PreparedImage prepared = co_await work;
    co_return prepared;
}

} // namespace kelo::messaging
