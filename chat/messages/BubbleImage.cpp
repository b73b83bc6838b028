/*
 * Loads an image bubble's picture through ImageCache and paints it scaled, centred and clipped to
 * the bubble outline. Changing the source, cache key or cache restarts the load, but only once the
 * component is complete. A generation counter drops answers to loads that were superseded, and
 * status moves between Null, Loading, Ready and Error.
 */
#include "BubbleImage.h"

#include "chat/messages/BubbleBackground.h"

#include <QPainter>
#include <QtMath>

namespace kelo::chat {

BubbleImage::BubbleImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &BubbleImage::shapeChanged, this, [this] { update(); });
}

void BubbleImage::setSource(const QUrl &source)
{
    if (m_source == source) {
        return;
    }
    m_source = source;
    emit sourceChanged();
    load();
}

void BubbleImage::setCacheKey(const QString &key)
{
    if (m_cacheKey == key) {
        return;
    }
    m_cacheKey = key;
    emit sourceChanged();
    load();
}

void BubbleImage::setCache(ImageCache *cache)
{
    if (m_cache == cache) {
        return;
    }
    m_cache = cache;
    emit sourceChanged();
    load();
}

void BubbleImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void BubbleImage::setStatus(Status status)
{
    if (m_status != status) {
        m_status = status;
        emit statusChanged();
    }
}

void BubbleImage::load()
{
    // Before completion the properties may still be arriving one at a time; componentComplete runs
    // the first load once all of them are set.
    if (!isComponentComplete()) {
        return;
    }
    const quint64 generation = ++m_generation;
    m_image = {};
    m_scaled = {};
    update();
    // No source means Null; a source with no cache cannot be fetched and counts as an Error.
    if (m_source.isEmpty() || m_cache == nullptr) {
        setStatus(m_source.isEmpty() ? Null : Error);
        return;
    }
    const QImage hit = m_cache->cached(ImageCache::keyFor(m_source, m_cacheKey));
    if (!hit.isNull()) {
        m_image = hit;
        setStatus(Ready);
        update();
        return;
    }
    setStatus(Loading);
    m_cache->request(m_source, m_cacheKey, this, [this, generation](const QImage &image) {
        if (generation != m_generation) {
            return; // the source changed meanwhile
        }
        m_image = image;
        setStatus(image.isNull() ? Error : Ready);
        update();
    });
}

void BubbleImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        return;
    }
    const QSize box(qCeil(width()), qCeil(height()));
    // "cover": fill the box, cut the overflow; else fit inside it. Scaled once per size.
    const QSize target = m_image.size().scaled(box, m_cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    if (target.isEmpty()) {
        return;
    }
    // The smooth scaled copy is kept and is redone only when the target size changes; with cover,
    // a 400x300 image in a 200x200 box becomes 266x200 and is drawn at x -33, which cuts off both
    // sides.
    if (m_scaled.size() != target) {
        m_scaled = m_image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Clipping is skipped only when the radius is zero and there is no tail.
    if (m_radius > 0 || !m_tail.isEmpty()) {
        painter->setClipPath(bubblePath(QRectF(0, 0, width(), height()), m_radius, m_tailRadius, m_tail));
    }
    const QPointF origin((width() - target.width()) / 2, (height() - target.height()) / 2);
    painter->drawImage(origin, m_scaled);
}

} // namespace kelo::chat
