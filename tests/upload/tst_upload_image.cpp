// Picture preparation before upload: the pixel budget, the ratio crop, file naming, EXIF
// orientation, and the crop / scale / re-compress steps on real JPEG files.
#include "ImageFixtures.h"
#include "messaging/upload/ImageGeometry.h"
#include "messaging/upload/ImagePreparation.h"
#include "shell/Async.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <limits>

using namespace kelo::messaging;
using namespace upload_fixtures;

// Registers std::optional<CropRect> with the meta-type system so it can serve as a QTest data
// column and be read back with QFETCH in cropForRatio.
Q_DECLARE_METATYPE(std::optional<CropRect>)

namespace {

// Reads a prepared file as it would be shown: setAutoTransform applies any EXIF orientation while
// decoding, so sizes and pixel positions are the upright ones. Tests use it where the displayed
// content matters more than the stored pixel layout.
QImage readShown(const QString &fileUri)
{
    QImageReader reader(localFilePath(fileUri));
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

class TestUploadImage : public QObject {
    Q_OBJECT

    QTemporaryDir m_inputs; // the user's files
    QTemporaryDir m_work; // the uploader's private folder

    // Path of a named file in the user's folder; the file does not have to exist yet.
    QString input(const QString &name) const { return m_inputs.filePath(name); }

    // Runs the preparation to completion synchronously. The local path is turned into a file URL,
    // and the MIME type is always image/jpeg whatever the file holds. compression and range pass
    // straight through, so a test can switch the size step off or ask for a ratio crop. m_work is
    // the folder where any new file must land.
    PreparedImage prepare(const QString &path, const QString &name, bool compression = true,
        std::optional<AspectRatioRange> range = std::nullopt)
    {
        return kelo::waitFor(compressImageBeforeUpload(
            {QUrl::fromLocalFile(path).toString(), name, QStringLiteral("image/jpeg"), compression, range},
            m_work.path()));
    }

    // Lists plain files only, so "." and ".." never count; tests use the count to show that
    // intermediates were deleted or that nothing was written.
    QStringList workFiles() const { return QDir(m_work.path()).entryList(QDir::Files); }

private slots:
    void initTestCase()
    {
        // QStandardPaths test mode points the standard locations at test folders, so nothing saved
        // there touches the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        // Both temporary folders must exist, because every later test writes into them.
        QVERIFY(m_inputs.isValid());
        QVERIFY(m_work.isValid());
    }

    // Qt Test calls cleanup after each test function, so every test starts with an empty work
    // folder and workFiles() counts only what that test produced.
    void cleanup()
    {
        for (const QString &name : workFiles()) {
            QFile::remove(QDir(m_work.path()).filePath(name));
        }
    }

    void pixelBudget_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("budget");
        QTest::addColumn<int>("expectedWidth");
        QTest::addColumn<int>("expectedHeight");
        // 4000 x 3000 has ratio 4/3. The expected width is sqrt(1e6 × 4/3) = 1154.7 floored to
        // 1154. The height is 1154 × 3/4 = 865.5 floored to 865, not the 866 that scaling the
        // height directly would give.
        QTest::newRow("landscape photo") << 4000.0 << 3000.0 << 1e6 << 1154 << 865;
        // Portrait: sqrt(1e6 × 3/4) = 866.03 floors to 866, and 866 × 4/3 = 1154.7 floors to 1154,
        // so this row is not a plain transpose of the landscape one.
        QTest::newRow("portrait photo") << 3000.0 << 4000.0 << 1e6 << 866 << 1154;
        // A size exactly at the budget is kept unchanged.
        QTest::newRow("exactly the budget") << 1000.0 << 1000.0 << 1e6 << 1000 << 1000;
        // Below the budget nothing is scaled; only the fractional parts are dropped.
        QTest::newRow("fractions floored") << 640.9 << 480.2 << 1e6 << 640 << 480;
        QTest::newRow("zero and negative become 1") << 0.0 << -5.0 << 1e6 << 1 << 1;
        // The NaN width becomes 1 while the valid height of 200 is kept, so each side is checked
        // on its own.
        QTest::newRow("not a number becomes 1") << std::nan("") << 200.0 << 1e6 << 1 << 200;
        // sqrt(1e6 × 5e6) = 2236067.98 floors to 2236067. The matching height, 2236067 / 5e6, is
        // below 1 and is raised to one row, so the area ends up above the budget.
        QTest::newRow("thin strip keeps one row") << 5000000.0 << 1.0 << 1e6 << 2236067 << 1;
        // Just over the budget: sqrt(1.001e6) = 1000.5 floors to 1000, and 1000 / 1.001 = 999.001
        // floors to 999, so one extra column costs a row.
        QTest::newRow("one column over") << 1001.0 << 1000.0 << 1e6 << 1000 << 999;
    }
    void pixelBudget()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, budget);
        QFETCH(int, expectedWidth);
        QFETCH(int, expectedHeight);
        const PixelSize size = computeDimensionsWithinPixelBudget(width, height, budget);
        QCOMPARE(size.width, expectedWidth);
        QCOMPARE(size.height, expectedHeight);
    }

    void cropForRatio_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<std::optional<CropRect>>("expected");
        // Used below as an upper bound that no ratio can exceed.
        const double inf = std::numeric_limits<double>::infinity();
        // Ratio 3 is above the max of 2. The kept width is height × max = 2000, and (3000 − 2000)
        // / 2 = 500 columns are dropped from each side.
        QTest::newRow("too wide: centred horizontally")
            << 3000.0 << 1000.0 << 0.5 << 2.0 << std::optional(CropRect {500, 0, 2000, 1000});
        // Ratio 1 lies inside the range, so an empty optional means no crop.
        QTest::newRow("square within range") << 1000.0 << 1000.0 << 0.5 << 2.0 << std::optional<CropRect>();
        // Ratio 1/3 is below the min of 0.5. The kept height is 1000 / 0.5 = 2000, with origin
        // (3000 − 2000) / 2 = 500.
        QTest::newRow("too tall: centred vertically")
            << 1000.0 << 3000.0 << 0.5 << 2.0 << std::optional(CropRect {0, 500, 1000, 2000});
        // 1001 x 500 against a max of 1: the kept width is 500, the leftover is 501, and half of
        // it, 250.5, is floored to origin 250.
        QTest::newRow("odd leftover floored")
            << 1001.0 << 500.0 << 0.5 << 1.0 << std::optional(CropRect {250, 0, 500, 500});
        // A ratio equal to a bound counts as inside, so the bounds are inclusive.
        QTest::newRow("ratio exactly max") << 2000.0 << 1000.0 << 0.5 << 2.0 << std::optional<CropRect>();
        // With an inverted range there is no crop at all, even though ratio 3 is outside either
        // reading of it.
        QTest::newRow("min above max") << 3000.0 << 1000.0 << 2.0 << 0.5 << std::optional<CropRect>();
        QTest::newRow("zero width") << 0.0 << 1000.0 << 0.5 << 2.0 << std::optional<CropRect>();
        // With an infinite max, ratio 3 is never above it, and no crop is expected.
        QTest::newRow("infinite bound") << 3000.0 << 1000.0 << 0.5 << inf << std::optional<CropRect>();
        // Ratio 3 is above the max of 2, yet a negative min means no crop, so such a range is not
        // applied.
        QTest::newRow("negative bound") << 3000.0 << 1000.0 << -1.0 << 2.0 << std::optional<CropRect>();
        // 1 x 2 has ratio 0.5, above the max of 0.4. The ideal width, 2 × 0.4 = 0.8, leaves no
        // whole column narrower than the image, and the row expects no crop.
        QTest::newRow("new width not smaller") << 1.0 << 2.0 << 0.1 << 0.4 << std::optional<CropRect>();
    }
    void cropForRatio()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(std::optional<CropRect>, expected);
        const auto crop = computeCropForAspectRatioRange(width, height, {min, max});
        // Presence is compared first, and the fields only when a crop is expected, because
        // dereferencing an empty optional is undefined.
        QCOMPARE(crop.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(crop->originX, expected->originX);
            QCOMPARE(crop->originY, expected->originY);
            QCOMPARE(crop->width, expected->width);
            QCOMPARE(crop->height, expected->height);
        }
    }

    void jpegName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The extension is replaced by lowercase .jpg whatever case it was written in.
        QTest::newRow("camera HEIC") << "IMG_1.HEIC"
                                     << "IMG_1.jpg";
        // Only the text after the last dot is treated as the extension.
        QTest::newRow("only the last extension") << "a.b.png"
                                                 << "a.b.jpg";
        // Surrounding spaces are trimmed before the rename.
        QTest::newRow("trimmed") << "  photo.png  "
                                 << "photo.jpg";
        QTest::newRow("no extension") << "photo"
                                      << "photo.jpg";
        // A dot before the last slash is not an extension, so .jpg is appended instead.
        QTest::newRow("dot in a folder name is not an extension") << "dir.v2/photo"
                                                                  << "dir.v2/photo.jpg";
        // Both empty and blank names fall back to image.jpg.
        QTest::newRow("empty") << ""
                               << "image.jpg";
        QTest::newRow("blank") << "   "
                               << "image.jpg";
    }
    void jpegName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(jpegUploadFileName(name), expected);
    }

    void dimensionsHonourOrientation()
    {
        const QString path = input(QStringLiteral("turned.jpg"));
        QImage landscape(40, 20, QImage::Format_RGB32);
        landscape.fill(Qt::red);
        // A 40 x 20 landscape JPEG tagged with the quarter-turn orientation.
        QVERIFY(writeJpeg(landscape, path, 90, EXIF_TURN_RIGHT));
        // The file itself is landscape; shown, it is portrait.
        QImageReader stored(path);
        // With auto-transform off, the reader reports the stored size.
        stored.setAutoTransform(false);
        QCOMPARE(stored.size(), QSize(40, 20));
        // readImageDimensions reports the shown size, with the sides swapped by the turn, when
        // given a file URL.
        QCOMPARE(readImageDimensions(QUrl::fromLocalFile(path).toString()), std::optional(QSize(20, 40)));
        // A plain local path is accepted as well as a URL and gives the same shown size.
        QCOMPARE(readImageDimensions(path), std::optional(QSize(20, 40)));
    }

    void dimensionsOfNothing_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::newRow("empty") << QString();
        // none.jpg is never written, so this row points at a missing file.
        QTest::newRow("missing file") << QUrl::fromLocalFile(input("none.jpg")).toString();
        // A URL with a non-file scheme has no local file to read.
        QTest::newRow("not a local address") << "https://example.com/a.jpg";
        QTest::newRow("not a picture") << QUrl::fromLocalFile(input("garbage.jpg")).toString();
    }
    void dimensionsOfNothing()
    {
        // The garbage file is rewritten on every row before the URI is fetched, so it exists when
        // the "not a picture" row runs; 1000 'x' bytes carry no image header.
        QFile garbage(input("garbage.jpg"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(1000, 'x'));
        garbage.close();
        QFETCH(QString, uri);
        // Every row must give an empty optional, not a zero size.
        QVERIFY(!readImageDimensions(uri).has_value());
    }

    // A 3000 x 4000 camera file named .HEIC: scaled into the budget at 0.88, re-compressed at 0.72
    // when still large, renamed to .jpg, written into the work folder only.
    void largePortraitScaledAndRecompressed()
    {
        // The content is JPEG despite the HEIC name, so decoding goes by content and the name only
        // affects the rename.
        const QString path = input(QStringLiteral("IMG_1.HEIC"));
        QVERIFY(writeJpeg(noisyImage(3000, 4000, 90), path, 85));
        // Ensures the fixture is far above the compression threshold, so the size step really
        // runs.
        QVERIFY2(QFileInfo(path).size() > 2 * 1024 * 1024, "the fixture is a multi-megabyte photo");

        const PreparedImage compressed = prepare(path, QStringLiteral("IMG_1.HEIC"));
        QVERIFY(compressed.wasCompressed);
        QCOMPARE(compressed.fileName, QStringLiteral("IMG_1.jpg"));
        QCOMPARE(compressed.mimeType, QStringLiteral("image/jpeg"));
        // localFilePath turns the returned URI back into a path so its folder and size can be
        // checked.
        const QString out = localFilePath(compressed.fileUri);
        QCOMPARE(QFileInfo(out).absolutePath(), QDir(m_work.path()).absolutePath());
        // 866 x 1154 matches the portrait row of pixelBudget.
        QCOMPARE(QImageReader(out).size(), QSize(866, 1154));
        QCOMPARE(workFiles().size(), 1); // the scaled intermediate is gone
        QVERIFY(QFileInfo::exists(path)); // the user's file is left alone

        // Without the size step the scaled file stays at 0.88 and above the threshold; the size step
        // makes it smaller.
        const PreparedImage scaledOnly = prepare(path, QStringLiteral("IMG_1.HEIC"), false);
        const qint64 scaledBytes = QFileInfo(localFilePath(scaledOnly.fileUri)).size();
        // The scaled-only file is still over the threshold; the size is printed on failure.
        QVERIFY2(scaledBytes > IMAGE_UPLOAD_COMPRESSION_THRESHOLD_BYTES, qPrintable(QString::number(scaledBytes)));
        // The full pipeline's output is smaller than the scaled-only one.
        QVERIFY(QFileInfo(out).size() < scaledBytes);
        // Both outputs have the same pixel size, so the difference in bytes comes from the size
        // step alone.
        QCOMPARE(QImageReader(localFilePath(scaledOnly.fileUri)).size(), QSize(866, 1154));
    }

    void largeLandscapeScaled()
    {
        const QString path = input(QStringLiteral("wide.jpg"));
        QVERIFY(writeJpeg(noisyImage(4000, 3000, 8), path, 80));
        const PreparedImage prepared = prepare(path, QStringLiteral("wide.jpg"));
        QVERIFY(prepared.wasCompressed);
        // 1154 x 865 matches the landscape row of pixelBudget.
        QCOMPARE(QImageReader(localFilePath(prepared.fileUri)).size(), QSize(1154, 865));
    }

    void smallImageUnchanged()
    {
        // Two extensions in the name; it must survive untouched, because nothing is rewritten.
        const QString path = input(QStringLiteral("square.png.jpg"));
        QVERIFY(writeJpeg(noisyImage(1000, 1000, 18), path, 80));
        const qint64 bytes = QFileInfo(path).size();
        // Keeps the fixture between 100 KiB and the threshold, so it is not trivially small but
        // the size step still does not apply.
        QVERIFY2(bytes > 100 * 1024 && bytes <= IMAGE_UPLOAD_COMPRESSION_THRESHOLD_BYTES,
            qPrintable(QStringLiteral("fixture is %1 bytes").arg(bytes)));

        const QString uri = QUrl::fromLocalFile(path).toString();
        const PreparedImage prepared = prepare(path, QStringLiteral("square.png.jpg"));
        QVERIFY(!prepared.wasCompressed);
        // The exact input URI comes back, not a copy in the work folder.
        QCOMPARE(prepared.fileUri, uri);
        // No rename to .jpg happens when nothing is written.
        QCOMPARE(prepared.fileName, QStringLiteral("square.png.jpg"));
        QVERIFY(workFiles().isEmpty());
    }

    // A small photo straight from a camera carries EXIF (where location lives): it is written anew,
    // upright, without any EXIF block, rather than uploaded byte for byte.
    void smallPhotoWithExifReencodedWithoutIt()
    {
        // A white 400 x 300 picture with a 60 x 60 red marker at its stored top-left.
        QImage stored(400, 300, QImage::Format_RGB32);
        stored.fill(Qt::white);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 60; ++x) {
                stored.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
        const QString path = input(QStringLiteral("IMG_7.JPG"));
        // The file is tagged with a quarter turn and kept under the threshold, so only the EXIF
        // block can make it be re-encoded.
        QVERIFY(writeJpeg(stored, path, 85, EXIF_TURN_RIGHT));
        QVERIFY(QFileInfo(path).size() <= IMAGE_UPLOAD_COMPRESSION_THRESHOLD_BYTES);
        const PreparedImage prepared = prepare(path, QStringLiteral("IMG_7.JPG"));
        QVERIFY(prepared.wasCompressed);
        QCOMPARE(prepared.fileName, QStringLiteral("IMG_7.jpg"));
        QFile out(localFilePath(prepared.fileUri));
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray bytes = out.readAll();
        // "Exif\0\0" is the identifier that opens an EXIF block in a JPEG file. The explicit
        // length of 6 keeps the two NULs, which a plain literal would cut off.
        QVERIFY(!bytes.contains(QByteArray("Exif\x00\x00", 6)));
        QImageReader reader(out.fileName());
        // Auto-transform is off, so any orientation tag left in the file could not hide stored
        // pixels that are still sideways.
        reader.setAutoTransform(false);
        const QImage plain = reader.read();
        // 300 x 400 shows that the turn was applied to the pixels themselves.
        QCOMPARE(plain.size(), QSize(300, 400));
        // A right turn moves the stored top-left to the top right: x = 290 lies in the last 60 of
        // 300 columns, and y = 10 lies in the top 60 rows.
        QVERIFY2(near(plain.pixelColor(290, 10), Qt::red), qPrintable(plain.pixelColor(290, 10).name()));
    }

    // 3000 x 1000 with ratios 0.5 to 2: the middle 2000 columns from x = 500 are kept (then scaled
    // into the budget): the red and blue side bands are gone.
    void wideImageCroppedToRange()
    {
        QImage bands(3000, 1000, QImage::Format_RGB32);
        bands.fill(Qt::green);
        for (int y = 0; y < 1000; ++y) {
            // In Format_RGB32 each pixel is one QRgb, so the scan line can be written as an array
            // of QRgb.
            auto *line = reinterpret_cast<QRgb *>(bands.scanLine(y));
            for (int x = 0; x < 500; ++x) {
                line[x] = qRgb(255, 0, 0);
                // 2999 − x mirrors x, making the last 500 columns blue.
                line[2999 - x] = qRgb(0, 0, 255);
            }
        }
        const QString path = input(QStringLiteral("bands.jpg"));
        QVERIFY(writeJpeg(bands, path, 95));
        // The range 0.5 to 2 makes ratio 3 too wide.
        const PreparedImage prepared = prepare(path, QStringLiteral("bands.jpg"), true, AspectRatioRange {0.5, 2});
        QVERIFY(prepared.wasCompressed);
        const QImage out = readShown(prepared.fileUri);
        // The crop leaves ratio 2: sqrt(1e6 × 2) = 1414.2 floors to 1414, and 1414 / 2 = 707.
        QCOMPARE(out.size(), QSize(1414, 707)); // 2000 x 1000 fitted into the budget
        // The points sit near the left, right, top and bottom edges and the centre. Any leftover
        // red or blue column would show at x = 2 or x = 1411.
        for (const QPoint at : {QPoint(2, 2), QPoint(2, 700), QPoint(1411, 350), QPoint(707, 350)}) {
            QVERIFY2(near(out.pixelColor(at), Qt::green), qPrintable(out.pixelColor(at).name()));
        }
        // One file only: the cropped intermediate was removed.
        QCOMPARE(workFiles().size(), 1);
    }

    void squareNotCroppedByRange()
    {
        const QString path = input(QStringLiteral("small-square.jpg"));
        // 800 x 800 is under the pixel budget, and ratio 1 is inside the range.
        QVERIFY(writeJpeg(noisyImage(800, 800, 0), path, 80));
        const PreparedImage prepared
            = prepare(path, QStringLiteral("small-square.jpg"), true, AspectRatioRange {0.5, 2});
        // No crop, scale or re-encode was needed, so the original path comes back.
        QVERIFY(!prepared.wasCompressed);
        QCOMPARE(localFilePath(prepared.fileUri), path);
    }

    // A photo stored sideways with an EXIF quarter turn comes out upright: portrait size, and its
    // stored top-left marker (red) ends up at the top right.
    void orientationHonouredWhenScaling()
    {
        // A 1600 x 1000 white picture with a 200 x 200 red marker at its stored top-left.
        QImage stored(1600, 1000, QImage::Format_RGB32);
        stored.fill(Qt::white);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                stored.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
        const QString path = input(QStringLiteral("sideways.jpg"));
        QVERIFY(writeJpeg(stored, path, 90, EXIF_TURN_RIGHT));
        const PreparedImage prepared = prepare(path, QStringLiteral("sideways.jpg"));
        QVERIFY(prepared.wasCompressed);
        const QString out = localFilePath(prepared.fileUri);
        // The written file is upright by itself (no orientation left to apply).
        QImageReader reader(out);
        reader.setAutoTransform(false);
        const QImage plain = reader.read();
        // Shown, the picture is 1000 x 1600 with ratio 0.625: sqrt(1e6 × 0.625) = 790.6 floors to
        // 790, and 790 / 0.625 = 1264.
        QCOMPARE(plain.size(), QSize(790, 1264));
        // The marker now sits at the top right: x = 780 of 790 is inside the scaled marker.
        QVERIFY2(near(plain.pixelColor(780, 10), Qt::red), qPrintable(plain.pixelColor(780, 10).name()));
        // A white top-left shows the picture was turned and not just resized.
        QVERIFY2(near(plain.pixelColor(10, 10), Qt::white), qPrintable(plain.pixelColor(10, 10).name()));
    }

    void transparentAreasBecomeWhite()
    {
        // 1200 x 1000 = 1.2 million pixels is over the budget, so the fully transparent picture is
        // scaled and re-encoded.
        QImage clear(1200, 1000, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const QString path = input(QStringLiteral("clear.png"));
        // Saved as PNG, although prepare always passes image/jpeg.
        QVERIFY(clear.save(path, "PNG"));
        const PreparedImage prepared = prepare(path, QStringLiteral("clear.png"));
        QVERIFY(prepared.wasCompressed);
        // The .png extension is replaced by .jpg.
        QCOMPARE(prepared.fileName, QStringLiteral("clear.jpg"));
        const QImage out = readShown(prepared.fileUri);
        // JPEG has no alpha channel; transparent pixels must come out white.
        QVERIFY2(near(out.pixelColor(50, 50), Qt::white, 8), qPrintable(out.pixelColor(50, 50).name()));
    }

    // Every step fails on a file that is not a picture: the input comes back unchanged.
    void undecodableFileUploadedAsItIs()
    {
        const QString path = input(QStringLiteral("broken.jpg"));
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // 300 KiB of one repeated byte carries no image header.
        broken.write(QByteArray(300 * 1024, '\x5a'));
        broken.close();
        // A range is passed too, so the crop step also meets the undecodable input.
        const PreparedImage prepared = prepare(path, QStringLiteral("broken.jpg"), true, AspectRatioRange {0.5, 2});
        QVERIFY(!prepared.wasCompressed);
        QCOMPARE(localFilePath(prepared.fileUri), path);
        QCOMPARE(prepared.fileName, QStringLiteral("broken.jpg"));
        QVERIFY(workFiles().isEmpty());
    }

    // Without a usable work folder nothing is written anywhere and the input is uploaded as it is.
    void missingWorkFolderSkipsSteps()
    {
        const QString path = input(QStringLiteral("big-no-folder.jpg"));
        // 1500 x 1000 is over the budget, so scaling would run if a work folder were usable.
        QVERIFY(writeJpeg(noisyImage(1500, 1000, 30), path, 90));
        // This listing is taken before the call, to show afterwards that nothing was written
        // beside the input.
        const QStringList before = QDir(m_inputs.path()).entryList(QDir::Files);
        const PreparedImage prepared = kelo::waitFor(
            compressImageBeforeUpload({QUrl::fromLocalFile(path).toString(), QStringLiteral("big-no-folder.jpg"),
                                          QStringLiteral("image/jpeg"), true, std::nullopt},
                m_work.filePath(QStringLiteral("does-not-exist"))));
        QVERIFY(!prepared.wasCompressed);
        QCOMPARE(localFilePath(prepared.fileUri), path);
        QCOMPARE(QDir(m_inputs.path()).entryList(QDir::Files), before);
    }
};

// Builds a main function on QCoreApplication; decoding and saving images needs no GUI.
QTEST_GUILESS_MAIN(TestUploadImage)
#include "tst_upload_image.moc"
