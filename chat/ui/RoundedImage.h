#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;

namespace kelo::ui {

// A picture cut to a rounded rectangle (Qt Quick's Image clips only to its bounding box). Loads
// qrc:, file: and http(s): sources; a picture that cannot be read leaves the item empty with
// `status` Error.
class RoundedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // true: fill the box and cut the overflow ("cover"); false: fit inside it ("contain").
    Q_PROPERTY(bool cover READ cover WRITE setCover NOTIFY coverChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    // Pictures larger than this are refused.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    explicit RoundedImage(QQuickItem *parent = nullptr);
    ~RoundedImage() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool cover() const { return m_cover; }
    void setCover(bool cover);
    Status status() const { return m_status; }

    void paint(QPainter *painter) override;

    // Where a picture of `imageSize` is drawn in `box`, covering it or fitting inside it.
    static QRectF placement(QSizeF imageSize, QRectF box, bool cover);

signals:
    void sourceChanged();
    void radiusChanged();
    void coverChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void load();
    void setImage(const QByteArray &data);
    void setStatus(Status status);

    QUrl m_source;
    qreal m_radius = 0;
    bool m_cover = true;
    Status m_status = Null;
    QImage m_image;
    QImage m_scaled; // m_image at the size last drawn
    QPointer<QNetworkReply> m_reply;
};

} // namespace kelo::ui
