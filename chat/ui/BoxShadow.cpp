#include "BoxShadow.h"

#include <QCache>
#include <QMutex>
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
    return shape(1).margin();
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

BoxShadow::Shape BoxShadow::shape(qreal dpr) const
{
    return Shape {m_color, m_strength, m_blur, m_offsetY, m_cornerRadius, dpr};
}

QImage BoxShadow::render(QSize pixels, const Shape &shape)
{
    const qreal m = shape.margin();
    const qreal dpr = shape.dpr;
    const QRectF box(m * dpr, (m + shape.offsetY) * dpr, pixels.width() - 2 * m * dpr, pixels.height() - 2 * m * dpr);
    const QImage alpha = coverage(pixels, box, shape.cornerRadius * dpr, shape.blur / 2 * dpr);
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    QPainter tint(&tinted);
    QColor color = shape.color;
    color.setAlphaF(float(shape.strength));
    tint.fillRect(tinted.rect(), color);
    tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    tint.drawImage(0, 0, alpha);
    tint.end();
    return tinted;
}

namespace {

// Blurring is the expensive part and every bubble of a chat casts the same shadow: the pictures are
// kept by their shape, for all items. Painting may happen on a window's render thread.
struct SharedShadows {
    QMutex mutex;
    QCache<QString, QImage> images {8 * 1024 * 1024}; // cost: bytes
};

SharedShadows &sharedShadows()
{
    static SharedShadows shadows;
    return shadows;
}

// One axis of the nine-slice: where the template is cut and how long it is.
struct Axis {
    bool sliced = false;
    int length = 0; // the template's pixels along this axis
    int cut = 0; // the template's pixel repeated to fill the extra length (sliced only)
};

} // namespace

QImage BoxShadow::templateFor(QSize pixels, const Shape &shape, QPoint *cut)
{
    // A template whose box is long enough along an axis has a middle line that neither corner
    // nor the blur of a box end reaches: every longer box has the same picture with that line
    // repeated. Shorter boxes are drawn at their own size along that axis.
    const qreal m = shape.margin();
    const qreal reach = shape.cornerRadius + m + 1;
    const int sliceable = int(std::ceil((2 * reach + 1 + 2 * m) * shape.dpr)) + 1;
    Axis x;
    Axis y;
    x.sliced = pixels.width() > sliceable;
    y.sliced = pixels.height() > sliceable;
    x.length = x.sliced ? sliceable : pixels.width();
    y.length = y.sliced ? sliceable : pixels.height();
    x.cut = int(std::floor((m + reach) * shape.dpr));
    y.cut = int(std::floor((m + shape.offsetY + reach) * shape.dpr));
    if (cut != nullptr) {
        *cut = QPoint(x.sliced ? x.cut : -1, y.sliced ? y.cut : -1);
    }
    const QString key = QStringLiteral("%1x%2|%3|%4|%5|%6|%7|%8")
                            .arg(x.length)
                            .arg(y.length)
                            .arg(shape.blur)
                            .arg(shape.offsetY)
                            .arg(shape.cornerRadius)
                            .arg(shape.color.name(QColor::HexArgb))
                            .arg(shape.strength)
                            .arg(shape.dpr);
    SharedShadows &shared = sharedShadows();
    {
        const QMutexLocker lock(&shared.mutex);
        if (const QImage *kept = shared.images.object(key)) {
            return *kept;
        }
    }
    QImage image = render(QSize(x.length, y.length), shape);
    const QMutexLocker lock(&shared.mutex);
    shared.images.insert(key, new QImage(image), qsizetype(image.sizeInBytes()));
    return image;
}

void BoxShadow::draw(QPainter *painter, QSize pixels, const Shape &shape)
{
    QPoint cut;
    const QImage image = templateFor(pixels, shape, &cut);
    // Source and target spans along one axis: the part before the cut, the cut line stretched
    // over the extra length, the part after it.
    struct Span {
        int from;
        int length;
        int to;
        int toLength;
    };
    const auto spans = [](int cutAt, int templateLength, int targetLength) {
        std::vector<Span> result;
        if (cutAt < 0) {
            result.push_back({0, templateLength, 0, targetLength});
            return result;
        }
        const int tail = templateLength - cutAt - 1;
        result.push_back({0, cutAt, 0, cutAt});
        result.push_back({cutAt, 1, cutAt, targetLength - cutAt - tail});
        result.push_back({cutAt + 1, tail, targetLength - tail, tail});
        return result;
    };
    const std::vector<Span> columns = spans(cut.x(), image.width(), pixels.width());
    const std::vector<Span> rows = spans(cut.y(), image.height(), pixels.height());
    for (const Span &row : rows) {
        for (const Span &column : columns) {
            if (row.length <= 0 || column.length <= 0 || row.toLength <= 0 || column.toLength <= 0) {
                continue;
            }
            painter->drawImage(QRect(column.to, row.to, column.toLength, row.toLength), image,
                QRect(column.from, row.from, column.length, row.length));
        }
    }
}

void BoxShadow::paint(QPainter *painter)
{
    if (m_strength <= 0 || width() <= 0 || height() <= 0) {
        return;
    }
    const qreal dpr = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    // Drawn in device pixels, so that a stretched line lands on whole pixels.
    painter->save();
    painter->scale(1 / dpr, 1 / dpr);
    draw(painter, pixels, shape(dpr));
    painter->restore();
}

} // namespace kelo::ui
