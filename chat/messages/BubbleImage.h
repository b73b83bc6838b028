#pragma once

#include "chat/messages/ImageCache.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace kelo::chat {

// The picture of an image bubble: fetched through the ImageCache, drawn covering the bubble and cut
// to the bubble outline (see bubblePath). With `cover` false it is fitted inside the item instead
// (the full-screen preview), uncut when `radius` is 0.
class BubbleImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString cacheKey READ cacheKey WRITE setCacheKey NOTIFY sourceChanged)
    Q_PROPERTY(kelo::chat::ImageCache *cache READ cache WRITE setCache NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY shapeChanged)
    Q_PROPERTY(qreal tailRadius MEMBER m_tailRadius NOTIFY shapeChanged)
    Q_PROPERTY(QString tail MEMBER m_tail NOTIFY shapeChanged)
    Q_PROPERTY(bool cover MEMBER m_cover NOTIFY shapeChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit BubbleImage(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QString cacheKey() const { return m_cacheKey; }
    void setCacheKey(const QString &key);
    ImageCache *cache() const { return m_cache; }
    void setCache(ImageCache *cache);
    Status status() const { return m_status; }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void shapeChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void load();
    void setStatus(Status status);

    QUrl m_source;
    QString m_cacheKey;
    QPointer<ImageCache> m_cache;
    qreal m_radius = 20;
    qreal m_tailRadius = 6;
    QString m_tail;
    bool m_cover = true;
    Status m_status = Null;
    QImage m_image;
    QImage m_scaled;
    quint64 m_generation = 0;
};

} // namespace kelo::chat
