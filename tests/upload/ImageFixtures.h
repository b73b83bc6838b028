#pragma once

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QString>

// Pictures written for upload tests.
namespace upload_fixtures {

// A picture with per-pixel noise of `amplitude` over a gradient (noise keeps JPEG files large).
inline QImage noisyImage(int width, int height, int amplitude, quint32 seed = 7)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int base = (x * 255 / width + y * 255 / height) / 2;
            auto channel = [&](int offset) {
                const int noise = amplitude ? int(random.bounded(2 * amplitude + 1)) - amplitude : 0;
                return std::clamp(base + offset + noise, 0, 255);
            };
            line[x] = qRgb(channel(0), channel(40), channel(-40));
        }
    }
    return image;
}

// EXIF orientation values (how the stored picture must be turned to be shown upright).
inline constexpr quint16 EXIF_UPRIGHT = 1;
inline constexpr quint16 EXIF_TURN_RIGHT = 6; // shown turned a quarter clockwise

// A JPEG with an EXIF block holding only the orientation, placed right after the start marker.
inline QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8); // big-endian header, first IFD at 8
    tiff += QByteArray("\x00\x01", 2); // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // Orientation, SHORT, count 1
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray(2, '\0'); // value padding
    tiff += QByteArray(4, '\0'); // no next IFD
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Writes `image` as a JPEG at `path` (any suffix); with an EXIF orientation unless upright.
inline bool writeJpeg(const QImage &image, const QString &path, int quality, quint16 orientation = EXIF_UPRIGHT)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, QByteArrayLiteral("jpeg"));
    writer.setQuality(quality);
    if (!writer.write(image)) {
        return false;
    }
    if (orientation != EXIF_UPRIGHT) {
        bytes = withExifOrientation(bytes, orientation);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// True when `colour` is within `tolerance` of `expected` in every channel (JPEG shifts colours a little).
inline bool near(QColor colour, QColor expected, int tolerance = 40)
{
    return std::abs(colour.red() - expected.red()) <= tolerance
        && std::abs(colour.green() - expected.green()) <= tolerance
        && std::abs(colour.blue() - expected.blue()) <= tolerance;
}

} // namespace upload_fixtures
