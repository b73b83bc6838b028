/*
 * Checks that BoxShadow drawn from a shared, sliced template gives the same picture as a full
 * render, and that boxes of one shape reuse one template image. Each data row pairs a box size in
 * device pixels with a shape, and states whether the template is expected to be cut across, cut
 * down, both or neither. The test reads the cut point from templateFor. It then compares render()
 * with a picture that draw() paints into a transparent image.
 */
#include "chat/ui/BoxShadow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include <cstdlib>

using kelo::ui::BoxShadow;

// A shadow drawn from the shared template must be the picture the full blur gives, whatever the
// box's size: the template only saves work.
class TestBoxShadow : public QObject {
    Q_OBJECT

private:
    // The shape most rows use; only the device pixel ratio, passed last, changes between them.
    static BoxShadow::Shape bubble(qreal dpr)
    {
        return BoxShadow::Shape {QColor(QStringLiteral("#7c5cff")), 0.24, 4, 2, 18, dpr};
    }

    static QImage drawn(QSize pixels, const BoxShadow::Shape &shape)
    {
        // The image starts fully transparent, so every pixel that is not transparent was painted
        // by draw.
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        BoxShadow::draw(&painter, pixels, shape);
        // The painter is ended before the image is returned, so every paint operation is finished
        // on it.
        painter.end();
        return image;
    }

    // The largest difference of any channel of any pixel.
    static int largestDifference(const QImage &a, const QImage &b)
    {
        // Both images must have the same size and 32 bits per pixel. Rows and columns are walked
        // by a's dimensions, and each scanline is read as QRgb values.
        int worst = 0;
        for (int y = 0; y < a.height(); ++y) {
            const auto *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const auto *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                worst = std::max(
                    {worst, std::abs(qAlpha(left[x]) - qAlpha(right[x])), std::abs(qRed(left[x]) - qRed(right[x])),
                        std::abs(qGreen(left[x]) - qGreen(right[x])), std::abs(qBlue(left[x]) - qBlue(right[x]))});
            }
        }
        return worst;
    }

private slots:
    void drawingFromTheTemplateMatchesTheFullBlur_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<BoxShadow::Shape>("shape");
        QTest::addColumn<bool>("slicedAcross");
        QTest::addColumn<bool>("slicedDown");

        QTest::newRow("long paragraph") << QSize(320, 260) << bubble(1) << true << true;
        QTest::newRow("one line, wide") << QSize(300, 56) << bubble(1) << true << false;
        QTest::newRow("narrow and tall") << QSize(60, 400) << bubble(1) << false << true;
        QTest::newRow("small") << QSize(40, 40) << bubble(1) << false << false;
        QTest::newRow("hidpi 2x") << QSize(640, 520) << bubble(2) << true << true;
        QTest::newRow("hidpi 1.5x") << QSize(481, 391) << bubble(1.5) << true << true;
        QTest::newRow("raised card, shadow upwards")
            << QSize(400, 300) << BoxShadow::Shape {Qt::black, 0.5, 24, -6, 12, 1} << true << true;
        QTest::newRow("square corners, no blur")
            << QSize(200, 120) << BoxShadow::Shape {Qt::black, 1, 0, 0, 0, 1} << true << true;
    }

    void drawingFromTheTemplateMatchesTheFullBlur()
    {
        QFETCH(QSize, pixels);
        QFETCH(BoxShadow::Shape, shape);
        QFETCH(bool, slicedAcross);
        QFETCH(bool, slicedDown);

        QPoint cut;
        const QImage reused = BoxShadow::templateFor(pixels, shape, &cut);
        // A negative coordinate of the cut means that axis is not sliced. The row's flags say
        // which axes must be cut; for example, the 60x400 row is cut down only and the 40x40 row
        // not at all.
        QCOMPARE(cut.x() >= 0, slicedAcross);
        QCOMPARE(cut.y() >= 0, slicedDown);
        if (slicedAcross) {
            // When the template is cut across, it must be narrower than the box, which is the
            // saving the template exists for.
            QVERIFY(reused.width() < pixels.width());
        }

        const QImage full = BoxShadow::render(pixels, shape);
        const QImage fromTemplate = drawn(pixels, shape);
        // A tolerance of 1 per channel allows for rounding between the two paths. The message
        // repeats the measured difference for the failing row.
        QVERIFY2(largestDifference(full, fromTemplate) <= 1,
            qPrintable(QStringLiteral("differs by %1").arg(largestDifference(full, fromTemplate))));
        // The shadow is really there: it is not two empty pictures that agree.
        QVERIFY(qAlpha(full.pixel(pixels.width() / 2, pixels.height() / 2)) > 0);
    }

    void boxesOfOneShapeShareOneTemplate()
    {
        const QImage a = BoxShadow::templateFor(QSize(300, 200), bubble(1));
        const QImage b = BoxShadow::templateFor(QSize(500, 900), bubble(1));
        // An equal cacheKey means the same shared image data. Boxes of different sizes but one
        // shape therefore get one template.
        QCOMPARE(a.cacheKey(), b.cacheKey());
        // Another colour is another picture.
        BoxShadow::Shape grey = bubble(1);
        grey.color = Qt::gray;
        QVERIFY(BoxShadow::templateFor(QSize(300, 200), grey).cacheKey() != a.cacheKey());
    }
};

// Registers Shape with the meta-type system so that QTest::addColumn and QFETCH can carry it in
// data rows.
Q_DECLARE_METATYPE(BoxShadow::Shape)

QTEST_MAIN(TestBoxShadow)
#include "tst_box_shadow.moc"
