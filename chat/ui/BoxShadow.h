#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <cmath>

namespace kelo::ui {

// A soft drop shadow under a rounded box. The item is laid out over the box it shades, grown by
// `margin()` on every side; it paints the box's shape moved down by `offsetY`, blurred (a Gaussian
// of deviation blur / 2, as a CSS blur radius) and tinted `color` at `strength`.
class BoxShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal strength READ strength WRITE setStrength NOTIFY changed)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY changed)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY changed)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(qreal margin READ margin NOTIFY changed)

public:
    explicit BoxShadow(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal strength() const { return m_strength; }
    void setStrength(qreal strength);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);
    qreal offsetY() const { return m_offsetY; }
    void setOffsetY(qreal offsetY);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    // How far the shadow can reach beyond the box on any side.
    qreal margin() const;

    void paint(QPainter *painter) override;

    // The blurred coverage of a box of `boxSize` with corner radius `radius`, drawn `margin` in from
    // each edge of an image of `imageSize` and moved down by `offsetY`: an 8-bit alpha map.
    static QImage coverage(QSize imageSize, QRectF box, qreal radius, qreal sigma);

    // What decides a shadow's picture besides its size.
    struct Shape {
        QColor color;
        qreal strength = 0;
        qreal blur = 0;
        qreal offsetY = 0;
        qreal cornerRadius = 0;
        qreal dpr = 1;

        // How far the shadow can reach beyond the box on any side, in points.
        qreal margin() const { return std::ceil(1.5 * blur + std::abs(offsetY)); }
    };
    Shape shape(qreal dpr) const;

    // The shadow of `shape` filling an image of `pixels`, computed in full.
    static QImage render(QSize pixels, const Shape &shape);
    // The same picture drawn with `painter` (in device pixels) from a shared template: boxes
    // longer than the template repeat its middle line instead of being blurred again.
    static void draw(QPainter *painter, QSize pixels, const Shape &shape);
    // The template `draw` uses for `pixels`, and where it is cut (-1 on an axis drawn whole).
    static QImage templateFor(QSize pixels, const Shape &shape, QPoint *cut = nullptr);

signals:
    void changed();

private:
    void set(qreal &field, qreal value);

    QColor m_color = Qt::black;
    qreal m_strength = 0;
    qreal m_blur = 0;
    qreal m_offsetY = 0;
    qreal m_cornerRadius = 0;
};

} // namespace kelo::ui
