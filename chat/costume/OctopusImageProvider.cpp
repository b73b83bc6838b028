/*
 * Answers QML image requests by the two-letter prefix of the id: "o/" asks the shared cache for a
 * dressed octopus and "t/" for a part thumbnail. The rest of the id is percent-decoded first. Any
 * other prefix gives a null image, and a null image also reports a null size.
 */
#include "chat/costume/OctopusImageProvider.h"

#include "chat/costume/OctopusCache.h"

#include <QUrl>

#include <cmath>

namespace kelo::chat {

OctopusImageProvider::OctopusImageProvider(std::shared_ptr<OctopusCache> cache)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_cache(std::move(cache))
{
}

QImage OctopusImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QImage image;
    const QString rest = QUrl::fromPercentEncoding(id.mid(2).toUtf8());
    if (id.startsWith(QLatin1String("o/"))) {
        // One side may be left to the canvas ratio.
        int width = requestedSize.width() > 0 ? requestedSize.width() : 0;
        int height = requestedSize.height() > 0 ? requestedSize.height() : 0;
        if (width == 0 && height == 0)
            width = 96;
        if (height == 0)
            height = int(std::lround(width * 7.0 / 6.0));
        if (width == 0)
            width = int(std::lround(height * 6.0 / 7.0));
        image = m_cache->picture(rest, QSize(width, height));
    } else if (id.startsWith(QLatin1String("t/"))) {
        // Thumbnails are square, so only the requested width is used; the height is ignored.
        const int side = requestedSize.width() > 0 ? requestedSize.width() : 64;
        image = m_cache->thumbnail(rest, side);
    }
    if (size != nullptr)
        *size = image.size();
    return image;
}

} // namespace kelo::chat
