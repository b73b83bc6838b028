/*
 * Draws costume parts from their SVG files onto transparent ARGB images. rendererFor() parses each
 * part once and keeps its QSvgRenderer, or remembers it as missing. drawPart() then draws only the
 * part's bounds box, mapping it into canvas coordinates. compose() and thumbnail() take the mutex
 * around all drawing, because the cached renderers are shared and their view box is changed on
 * each draw.
 */
#include "chat/costume/OctopusRenderer.h"

#include "assets/AssetPaths.h"
#include "assets/CostumeCatalog.h"

#include <QMutexLocker>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace kelo::chat {

using assets::COSTUME_CANVAS_HEIGHT;
using assets::COSTUME_CANVAS_WIDTH;

OctopusRenderer::OctopusRenderer() = default;
OctopusRenderer::~OctopusRenderer() = default;

QSvgRenderer *OctopusRenderer::rendererFor(const QString &partId)
{
    auto found = m_renderers.constFind(partId);
    if (found != m_renderers.constEnd())
        return found->get();
    const QString source = assets::costumePartSource(partId);
    std::shared_ptr<QSvgRenderer> renderer;
    if (!source.isEmpty()) {
        renderer = std::make_shared<QSvgRenderer>(assets::resourcePath(source));
        if (!renderer->isValid())
            renderer.reset();
    }
    // Storing the null pointer too means an unknown or broken part is looked up and parsed only
    // once; later calls return nullptr straight from the hash.
    m_renderers.insert(partId, renderer); // a failed part is remembered as missing
    return renderer.get();
}

void OctopusRenderer::drawPart(QPainter &painter, const QString &partId, qreal scale, QPointF origin)
{
    QSvgRenderer *renderer = rendererFor(partId);
    if (renderer == nullptr)
        return;
    // A part with no measured box falls back to the whole canvas.
    QRectF box = assets::costumeBounds(partId);
    if (box.isEmpty())
        box = QRectF(0, 0, COSTUME_CANVAS_WIDTH, COSTUME_CANVAS_HEIGHT);
    // Only the box is drawn: the view box picks it out of the canvas, the target keeps it in place.
    renderer->setViewBox(box);
    renderer->render(&painter,
        QRectF(origin.x() + box.x() * scale, origin.y() + box.y() * scale, box.width() * scale, box.height() * scale));
}

QImage OctopusRenderer::compose(const QStringList &layers, QSize pixels)
{
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Fits the canvas inside the picture and centres it; e.g. 120x112 gives scale min(0.2, 0.16) =
    // 0.16 and origin (12, 0), leaving 12 transparent columns each side.
    const qreal scale
        = std::min(pixels.width() / qreal(COSTUME_CANVAS_WIDTH), pixels.height() / qreal(COSTUME_CANVAS_HEIGHT));
    const QPointF origin(
        (pixels.width() - COSTUME_CANVAS_WIDTH * scale) / 2, (pixels.height() - COSTUME_CANVAS_HEIGHT * scale) / 2);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QMutexLocker lock(&m_mutex);
    // Layers are drawn in list order, so later ids paint over earlier ones.
    for (const QString &id : layers)
        drawPart(painter, id, scale, origin);
    return image;
}

QImage OctopusRenderer::thumbnail(const QString &partId, int side)
{
    if (side <= 0)
        return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRect box = assets::costumeBounds(partId);
    if (box.isEmpty())
        return image;
    // The box's longer side fills 78% of the square; e.g. side 64 and a 100x50 box gives scale
    // 0.4992. The origin is chosen so the scaled box centre lands at the square's centre.
    const qreal scale = side * 0.78 / std::max(box.width(), box.height());
    const QPointF centre = QRectF(box).center() * scale;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip keeps parts of the drawing outside the square off the image.
    painter.setClipRect(QRect(0, 0, side, side));
    QMutexLocker lock(&m_mutex);
    drawPart(painter, partId, scale, QPointF(side / 2.0 - centre.x(), side / 2.0 - centre.y()));
    return image;
}

} // namespace kelo::chat
