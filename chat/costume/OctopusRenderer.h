#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPointF>
#include <QSize>
#include <QStringList>

#include <memory>

class QPainter;
class QSvgRenderer;

// Draws costume layers with QPainter. Each part's SVG is parsed once and kept; only the part's
// measured box (COSTUME_BOUNDS) is drawn, so a layer costs what its drawing covers, not the canvas.
// Safe to call from any thread (the image provider may load on a worker thread).
namespace kelo::chat {

class OctopusRenderer {
public:
    OctopusRenderer();
    ~OctopusRenderer();
    OctopusRenderer(const OctopusRenderer &) = delete;
    OctopusRenderer &operator=(const OctopusRenderer &) = delete;

    // The parts (bottom first) stacked on a transparent picture of `pixels` (600 x 700 canvas
    // scaled to fit). Unknown ids and pictures that fail to load are skipped.
    QImage compose(const QStringList &layers, QSize pixels);
    // A part's square thumbnail: its box scaled to 78% of the side and centred; the rest of the
    // layer clipped away. An unknown id gives a transparent square.
    QImage thumbnail(const QString &partId, int side);

private:
    QSvgRenderer *rendererFor(const QString &partId); // with m_mutex held
    void drawPart(QPainter &painter, const QString &partId, qreal scale, QPointF origin);

    QMutex m_mutex;
    QHash<QString, std::shared_ptr<QSvgRenderer>> m_renderers;
};

} // namespace kelo::chat
