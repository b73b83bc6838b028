#pragma once

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// Helpers the asset tests share: rendering a picture and looking at where it put paint.
namespace kelo::assets::test {

// Strongest alpha inside an area of an image.
inline int strongestAlpha(const QImage &image, const QRect &area)
{
    int best = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            best = std::max(best, qAlpha(line[x]));
    }
    return best;
}

// Qt's SVG renderer does not clip to the picture's own box, so a shape drawn past the canvas would
// spill over whatever is painted beside it. Renders the picture 200 wide in the middle of a larger
// transparent image and tells the strongest alpha found outside the picture's box.
inline int paintOutsideCanvas(const QString &resource)
{
    QSvgRenderer renderer(resource);
    const QSizeF natural = renderer.defaultSize();
    const int margin = 60;
    const QRectF box(margin, margin, 200, 200 * natural.height() / natural.width());
    QImage image(QSize(200 + 2 * margin, int(box.height()) + 2 * margin), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, box);
    painter.end();
    const QRect inside = box.toAlignedRect().adjusted(-1, -1, 1, 1);
    int outside = 0;
    for (const QRect &band :
        {QRect(0, 0, image.width(), inside.top()), QRect(0, inside.bottom() + 1, image.width(), image.height()),
            QRect(0, 0, inside.left(), image.height()), QRect(inside.right() + 1, 0, image.width(), image.height())})
        outside = std::max(outside, strongestAlpha(image, band));
    return outside;
}

} // namespace kelo::assets::test
