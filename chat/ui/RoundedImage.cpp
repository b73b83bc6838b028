/*
 * Loads a picture into memory and paints it clipped to a rounded rectangle. Setting source reloads
 * only once the component is complete, because componentComplete does the first load. load clears
 * the current picture, then either reads a local or qrc file directly or starts a download through
 * the QML engine's network manager; both paths end in setImage, which decodes the bytes and sets
 * status. paint places the picture with placement, keeps m_scaled at the drawn pixel size, and
 * fills the rounded path with it.
 */
#include "RoundedImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQmlFile>

namespace kelo::ui {

RoundedImage::RoundedImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

RoundedImage::~RoundedImage()
{
    // Being a QPointer, m_reply is null if the reply is already gone.
    if (m_reply) {
        m_reply->abort();
    }
}

void RoundedImage::setSource(const QUrl &source)
{
    if (m_source == source) {
        return;
    }
    m_source = source;
    emit sourceChanged();
    if (isComponentComplete()) {
        load();
    }
}

void RoundedImage::setRadius(qreal radius)
{
    // Adding 1 to both values lets qFuzzyCompare work near zero, where comparing against 0
    // directly fails.
    if (qFuzzyCompare(m_radius + 1, radius + 1)) {
        return;
    }
    m_radius = radius;
    emit radiusChanged();
    update();
}

void RoundedImage::setCover(bool cover)
{
    if (m_cover == cover) {
        return;
    }
    m_cover = cover;
    emit coverChanged();
    update();
}

void RoundedImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void RoundedImage::setStatus(Status status)
{
    if (m_status == status) {
        return;
    }
    m_status = status;
    emit statusChanged();
}

void RoundedImage::load()
{
    // The old download is dropped and forgotten, so its finished handler sees a different m_reply
    // and ignores the result.
    if (m_reply) {
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_image = QImage();
    m_scaled = QImage();
    update();
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    const QString scheme = m_source.scheme();
    if (scheme == u"http" || scheme == u"https") {
        QQmlEngine *engine = qmlEngine(this);
        QNetworkAccessManager *network = engine != nullptr ? engine->networkAccessManager() : nullptr;
        if (network == nullptr) {
            setStatus(Error);
            return;
        }
        setStatus(Loading);
        QNetworkReply *reply = network->get(QNetworkRequest(m_source));
        m_reply = reply;
        // The download is cut as soon as the announced or received size passes kMaxBytes; the
        // abort then reaches finished as an error.
        connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
            if (received > kMaxBytes || total > kMaxBytes) {
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            if (m_reply != reply) {
                return; // replaced by a newer source
            }
            m_reply = nullptr;
            if (reply->error() != QNetworkReply::NoError) {
                setStatus(Error);
                return;
            }
            // Reading one byte past the limit lets setImage tell an oversized body from one
            // exactly at the limit.
            setImage(reply->read(kMaxBytes + 1));
        });
        return;
    }
    QFile file(QQmlFile::urlToLocalFileOrQrc(m_source));
    // The size is checked before opening; a missing file then fails the open and gives Error.
    if (file.size() > kMaxBytes || !file.open(QIODevice::ReadOnly)) {
        setStatus(Error);
        return;
    }
    setImage(file.read(kMaxBytes + 1));
}

void RoundedImage::setImage(const QByteArray &data)
{
    if (data.size() > kMaxBytes) {
        setStatus(Error);
        return;
    }
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    // Auto-transform applies the picture's orientation metadata, such as EXIF rotation, while
    // decoding.
    reader.setAutoTransform(true);
    m_image = reader.read();
    m_scaled = QImage();
    setStatus(m_image.isNull() ? Error : Ready);
    update();
}

QRectF RoundedImage::placement(QSizeF imageSize, QRectF box, bool cover)
{
    // With no usable size, the picture is stretched over the whole box.
    if (imageSize.isEmpty() || box.isEmpty()) {
        return box;
    }
    // For a 200x100 picture in a 100x100 box, cover scales it to 200x100 at x -50, cutting half
    // off. Contain scales it to 100x50 at y 25.
    const QSizeF scaled = imageSize.scaled(box.size(), cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return {
        box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(), scaled.height()};
}

void RoundedImage::paint(QPainter *painter)
{
    if (m_image.isNull()) {
        return;
    }
    const QRectF box(0, 0, width(), height());
    QPainterPath clip;
    // The radius is capped at half the shorter side, so a large radius gives a pill or a circle.
    const qreal r = std::min({m_radius, box.width() / 2, box.height() / 2});
    clip.addRoundedRect(box, r, r);
    // Filling the rounded path with the picture as brush keeps the cut edge antialiased.
    const QRectF target = placement(m_image.size(), box, m_cover);
    const qreal dpr = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    // The copy is scaled in device pixels and the brush scales it back by 1/dpr: at ratio 2, a
    // 100x100 target uses a 200x200 image.
    const QSize pixels = (target.size() * dpr).toSize();
    if (m_scaled.size() != pixels) {
        m_scaled = m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QBrush brush(m_scaled);
    brush.setTransform(QTransform::fromTranslate(target.x(), target.y()).scale(1 / dpr, 1 / dpr));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->fillPath(clip, brush);
}

} // namespace kelo::ui
