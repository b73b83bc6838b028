#include "BoxShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelo::ui {

namespace {

// One pass of a box blur of half-width `r` along rows (`horizontal`) or columns of an alpha map.
void boxBlurPass(std::vector<float> &data, int width, int height, int r, bool horizontal)
{
    if (r <= 0) {
        return;
    }
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const auto at = [&](int line, int i) -> float & {
        return horizontal ? data[size_t(line) * size_t(width) + size_t(i)]
                          : data[size_t(i) * size_t(width) + size_t(line)];
    };
    std::vector<float> source(size_t(length) + 1);
    const float scale = 1.0F / float(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        // Prefix sums make each output one subtraction; outside the image counts as empty.
        source[0] = 0;
        for (int i = 0; i < length; ++i) {
            source[size_t(i) + 1] = source[size_t(i)] + at(line, i);
        }
        for (int i = 0; i < length; ++i) {
            const int lo = std::max(0, i - r);
            const int hi = std::min(length, i + r + 1);
            at(line, i) = (source[size_t(hi)] - source[size_t(lo)]) * scale;
        }
    }
}

} // namespace

BoxShadow::BoxShadow(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &BoxShadow::changed, this, [this] { update(); });
}

void BoxShadow::set(qreal &field, qreal value)
{
    if (qFuzzyCompare(field + 1, value + 1)) {
        return;
    }
    field = value;
    emit changed();
}

void BoxShadow::setColor(const QColor &color)
{
    if (m_color == color) {
        return;
    }
    m_color = color;
    emit changed();
}

void BoxShadow::setStrength(qreal strength)
{
    set(m_strength, std::clamp(strength, 0.0, 1.0));
}

void BoxShadow::setBlur(qreal blur)
{
    set(m_blur, std::max(blur, 0.0));
}

void BoxShadow::setOffsetY(qreal offsetY)
{
    set(m_offsetY, offsetY);
}

void BoxShadow::setCornerRadius(qreal radius)
{
    set(m_cornerRadius, std::max(radius, 0.0));
}

qreal BoxShadow::margin() const
{
    return std::ceil(1.5 * m_blur + std::abs(m_offsetY));
}

QImage BoxShadow::coverage(QSize imageSize, QRectF box, qreal radius, qreal sigma)
{
    const int width = imageSize.width();
    const int height = imageSize.height();
    QImage shape(imageSize, QImage::Format_Alpha8);
    shape.fill(0);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const qreal r = std::min({radius, box.width() / 2, box.height() / 2});
        path.addRoundedRect(box, r, r);
        painter.fillPath(path, Qt::black);
    }
    std::vector<float> data(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar *line = shape.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            data[size_t(y) * size_t(width) + size_t(x)] = float(line[x]) / 255.0F;
        }
    }
    // Three box passes approximate a Gaussian of deviation sigma.
    if (sigma > 0) {
        // Three passes of half-width r have a variance of r * (r + 1).
        const int r = std::max(1, int(std::lround((std::sqrt(1 + 4 * sigma * sigma) - 1) / 2)));
        for (int pass = 0; pass < 3; ++pass) {
            boxBlurPass(data, width, height, r, true);
            boxBlurPass(data, width, height, r, false);
        }
    }
    for (int y = 0; y < height; ++y) {
        uchar *line = shape.scanLine(y);
        for (int x = 0; x < width; ++x) {
            line[x] = uchar(std::clamp(std::lround(data[size_t(y) * size_t(width) + size_t(x)] * 255.0F), 0L, 255L));
        }
    }
    return shape;
}

void BoxShadow::paint(QPainter *painter)
{
    if (m_strength <= 0 || width() <= 0 || height() <= 0) {
        return;
    }
    const qreal dpr = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    const qreal m = margin();
    const QString key = QStringLiteral("%1x%2|%3|%4|%5|%6|%7")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(m_blur)
                            .arg(m_offsetY)
                            .arg(m_cornerRadius)
                            .arg(m_color.name(QColor::HexArgb))
                            .arg(m_strength);
    if (key != m_cacheKey) {
        const QRectF box(m * dpr, (m + m_offsetY) * dpr, (width() - 2 * m) * dpr, (height() - 2 * m) * dpr);
        const QImage alpha = coverage(pixels, box, m_cornerRadius * dpr, m_blur / 2 * dpr);
        QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        QPainter tint(&tinted);
        QColor color = m_color;
        color.setAlphaF(float(m_strength));
        tint.fillRect(tinted.rect(), color);
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(0, 0, alpha);
        tint.end();
        tinted.setDevicePixelRatio(dpr);
        m_cache = tinted;
        m_cacheKey = key;
    }
    painter->drawImage(QPointF(0, 0), m_cache);
}

} // namespace kelo::ui
