/*
 * Paints a chat bubble's background as a path with one corner rounded differently from the other
 * three. bubblePath builds the outline; BubbleBackground fills it and may stroke it. Each setter
 * emits the shared changed signal only on a real change, and the constructor ties that signal to a
 * repaint.
 */
#include "BubbleBackground.h"

#include <QPainter>
#include <algorithm>

namespace kelo::chat {

QPainterPath bubblePath(const QRectF &rect, qreal radius, qreal tailRadius, const QString &tail)
{
    QPainterPath path;
    if (rect.isEmpty()) {
        return path;
    }
    // Every radius is clamped to half the shorter side so that opposite arcs never overlap; a
    // 40x30 rect with radius 20 draws 15-unit corners.
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    const auto clamp = [limit](qreal r) { return std::clamp(r, 0.0, limit); };
    const qreal r = clamp(radius);
    const qreal topLeft = r;
    const qreal topRight = r;
    const qreal bottomRight = clamp(tail == QLatin1String("bottomRight") ? tailRadius : radius);
    const qreal bottomLeft = clamp(tail == QLatin1String("bottomLeft") ? tailRadius : radius);

    const qreal left = rect.left();
    const qreal top = rect.top();
    const qreal right = rect.right();
    const qreal bottom = rect.bottom();
    // The outline runs clockwise from the top edge, and each arc sweeps -90 degrees so that it
    // picks up where the previous line ended.
    path.moveTo(left + topLeft, top);
    path.lineTo(right - topRight, top);
    path.arcTo(QRectF(right - 2 * topRight, top, 2 * topRight, 2 * topRight), 90, -90);
    path.lineTo(right, bottom - bottomRight);
    path.arcTo(QRectF(right - 2 * bottomRight, bottom - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), 0, -90);
    path.lineTo(left + bottomLeft, bottom);
    path.arcTo(QRectF(left, bottom - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
    path.lineTo(left, top + topLeft);
    path.arcTo(QRectF(left, top, 2 * topLeft, 2 * topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

BubbleBackground::BubbleBackground(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &BubbleBackground::changed, this, [this] { update(); });
}

void BubbleBackground::setColor(const QColor &color)
{
    if (m_color != color) {
        m_color = color;
        emit changed();
    }
}

void BubbleBackground::setBorderColor(const QColor &color)
{
    if (m_borderColor != color) {
        m_borderColor = color;
        emit changed();
    }
}

void BubbleBackground::setBorderWidth(qreal width)
{
    // qFuzzyCompare cannot compare against 0, so both sides are shifted by 1 before comparing.
    if (!qFuzzyCompare(m_borderWidth + 1, width + 1)) {
        m_borderWidth = width;
        emit changed();
    }
}

void BubbleBackground::setRadius(qreal radius)
{
    if (!qFuzzyCompare(m_radius + 1, radius + 1)) {
        m_radius = radius;
        emit changed();
    }
}

void BubbleBackground::setTailRadius(qreal radius)
{
    if (!qFuzzyCompare(m_tailRadius + 1, radius + 1)) {
        m_tailRadius = radius;
        emit changed();
    }
}

void BubbleBackground::setTail(const QString &tail)
{
    if (m_tail != tail) {
        m_tail = tail;
        emit changed();
    }
}

void BubbleBackground::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // A border is drawn only when it has both width and some opacity; otherwise the pen is off and
    // the fill covers the whole item.
    const bool bordered = m_borderWidth > 0 && m_borderColor.alpha() > 0;
    // The stroke is centred on the path, so the box shrinks by half the border to keep it inside
    // the item, and the radii shrink by the same amount: a 2-wide border with radius 20 draws the
    // path at radius 19.
    const qreal inset = bordered ? m_borderWidth / 2 : 0;
    const QRectF box = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
    const QPainterPath path = bubblePath(box, m_radius - inset, m_tailRadius - inset, m_tail);
    painter->setPen(bordered ? QPen(m_borderColor, m_borderWidth) : QPen(Qt::NoPen));
    painter->setBrush(m_color);
    painter->drawPath(path);
}

} // namespace kelo::chat
