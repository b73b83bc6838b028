#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace kelo::chat {

// The outline of a bubble: `radius` on every corner except the sender's corner, which gets
// `tailRadius`. `tail` names that corner: "bottomRight" (my bubbles), "bottomLeft" (others'), or
// anything else for none.
QPainterPath bubblePath(const QRectF &rect, qreal radius, qreal tailRadius, const QString &tail);

// A bubble's background: filled, with an optional border, in the bubble outline. (Qt Quick's
// Rectangle rounds all four corners alike.)
class BubbleBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor WRITE setBorderColor NOTIFY changed)
    Q_PROPERTY(qreal borderWidth MEMBER m_borderWidth WRITE setBorderWidth NOTIFY changed)
    Q_PROPERTY(qreal radius MEMBER m_radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(qreal tailRadius MEMBER m_tailRadius WRITE setTailRadius NOTIFY changed)
    Q_PROPERTY(QString tail MEMBER m_tail WRITE setTail NOTIFY changed)

public:
    explicit BubbleBackground(QQuickItem *parent = nullptr);

    void setColor(const QColor &color);
    void setBorderColor(const QColor &color);
    void setBorderWidth(qreal width);
    void setRadius(qreal radius);
    void setTailRadius(qreal radius);
    void setTail(const QString &tail);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QColor m_color = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    qreal m_radius = 20;
    qreal m_tailRadius = 6;
    QString m_tail;
};

} // namespace kelo::chat
