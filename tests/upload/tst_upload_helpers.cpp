// Voice message helpers and the picture picker wrappers.
#include "messaging/upload/ImagePickers.h"
#include "messaging/upload/VoiceHelpers.h"
#include "shell/Async.h"

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace kelo::messaging;

// Registers std::optional<double> so QTest data columns can hold it. The `*_data` rows use it to
// tell a missing value apart from zero or NaN.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Builds a fake picker that ignores its options and returns `urls`. When `seen` is given, the
// options it received are copied there, so a test can check what pickImages asked for.
ImageFileDialog dialogAnswering(QList<QUrl> urls, PickImagesOptions *seen = nullptr)
{
    return [urls, seen](PickImagesOptions options) -> QCoro::Task<QList<QUrl>> {
        if (seen) {
            *seen = options;
        }
        co_return urls;
    };
}

} // namespace

class TestUploadHelpers : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    // These rows fit a width of 90 plus 2.1 per second, rounded to the nearest whole number and
    // capped at 216. For example, 10 s gives 90 + 21 = 111, 1 s gives 92.1 → 92, and 1 ms stays at
    // 90. Missing, zero, negative and NaN durations all give the 90 minimum.
    void bubbleWidth_data()
    {
        QTest::addColumn<std::optional<double>>("duration");
        QTest::addColumn<int>("width");
        QTest::newRow("missing") << std::optional<double>() << 90;
        QTest::newRow("zero") << std::optional<double>(0) << 90;
        QTest::newRow("negative") << std::optional<double>(-100) << 90;
        QTest::newRow("not a number") << std::optional<double>(std::nan("")) << 90;
        QTest::newRow("one ms") << std::optional<double>(1) << 90;
        QTest::newRow("30 s") << std::optional<double>(30000) << 153;
        QTest::newRow("10 s") << std::optional<double>(10000) << 111;
        QTest::newRow("rounded to nearest") << std::optional<double>(1000) << 92;
        QTest::newRow("60 s") << std::optional<double>(60000) << 216;
        QTest::newRow("past the cap") << std::optional<double>(300000) << 216;
    }
    void bubbleWidth()
    {
        QFETCH(std::optional<double>, duration);
        QFETCH(int, width);
        QCOMPARE(voiceBubbleWidth(duration), width);
    }

    // Durations are rounded up to whole seconds before formatting: 1 ms → 0:01, 59001 ms → 60 s →
    // 1:00, and 61500 ms → 62 s → 1:02. Minutes are neither padded nor turned into hours (605000
    // ms → 10:05), and missing or negative durations read 0:00.
    void durationText_data()
    {
        QTest::addColumn<std::optional<double>>("duration");
        QTest::addColumn<QString>("text");
        QTest::newRow("61.5 s") << std::optional<double>(61500) << "1:02";
        QTest::newRow("missing") << std::optional<double>() << "0:00";
        QTest::newRow("negative") << std::optional<double>(-5) << "0:00";
        QTest::newRow("one ms rounds up") << std::optional<double>(1) << "0:01";
        QTest::newRow("exact second") << std::optional<double>(59000) << "0:59";
        QTest::newRow("just past a minute boundary") << std::optional<double>(59001) << "1:00";
        QTest::newRow("five minutes") << std::optional<double>(300000) << "5:00";
        QTest::newRow("over ten minutes") << std::optional<double>(605000) << "10:05";
    }
    void durationText()
    {
        QFETCH(std::optional<double>, duration);
        QFETCH(QString, text);
        QCOMPARE(formatVoiceDuration(duration), text);
    }

    // Maps decibels linearly from a floor of −50 dB (level 0) to 0 dB (level 1), clamping outside
    // that range. For example, −25 dB → 0.5 and +6 dB → 1.0; missing or NaN input gives 0.
    void meteringLevel_data()
    {
        QTest::addColumn<std::optional<double>>("db");
        QTest::addColumn<double>("level");
        QTest::newRow("missing") << std::optional<double>() << 0.0;
        QTest::newRow("not a number") << std::optional<double>(std::nan("")) << 0.0;
        QTest::newRow("silence floor") << std::optional<double>(-50) << 0.0;
        QTest::newRow("below floor") << std::optional<double>(-160) << 0.0;
        QTest::newRow("middle") << std::optional<double>(-25) << 0.5;
        QTest::newRow("full") << std::optional<double>(0) << 1.0;
        QTest::newRow("above full") << std::optional<double>(6) << 1.0;
    }
    void meteringLevel()
    {
        QFETCH(std::optional<double>, db);
        QFETCH(double, level);
        QCOMPARE(meteringToLevel(db), level);
    }

    // Every character other than ASCII letters, digits, '.', '_' and '-' becomes '_'. This is
    // counted in UTF-16 units, so an emoji becomes two underscores. '/' is replaced too, so "../x"
    // cannot climb out of the cache folder.
    void cacheFileName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("kept") << "voice_1-a.m4a"
                              << "voice_1-a.m4a";
        QTest::newRow("address") << "https://s/k/v.m4a?x=1"
                                 << "https___s_k_v.m4a_x_1";
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("语音.m4a") << "__.m4a";
        QTest::newRow("surrogate pair is two characters") << QString::fromUtf8("a😀b") << "a__b";
        QTest::newRow("parent folder stays a name") << "../x"
                                                    << ".._x";
    }
    void cacheFileName()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(voiceCacheFileName(text), name);
    }

    // The name is the URI's last path segment, with the query dropped and percent-escapes decoded.
    // When no segment remains, it falls back to "image.jpg".
    void pickedFileName_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("name");
        QTest::newRow("last segment") << "file:///home/u/Pictures/cat.png"
                                      << "cat.png";
        QTest::newRow("query dropped") << "content://media/photo.jpg?w=100"
                                       << "photo.jpg";
        QTest::newRow("percent-decoded") << "file:///home/u/my%20cat.png"
                                         << "my cat.png";
        QTest::newRow("trailing slash") << "file:///home/u/"
                                        << "image.jpg";
        QTest::newRow("only a query") << "?x=1"
                                      << "image.jpg";
        QTest::newRow("empty") << ""
                               << "image.jpg";
    }
    void pickedFileName()
    {
        QFETCH(QString, uri);
        QFETCH(QString, name);
        QCOMPARE(pickedImageFileName(uri), name);
    }

    // Checks that each picked file is described with its name, MIME type from content, pixel size,
    // byte size and original URI.
    void pickDescribesFiles()
    {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString png = m_dir.filePath(QStringLiteral("one.png"));
        const QString jpg = m_dir.filePath(QStringLiteral("two.jpg"));
        QVERIFY(picture.save(png, "PNG"));
        QVERIFY(picture.save(jpg, "JPEG"));
        const QList<QUrl> chosen {QUrl::fromLocalFile(png), QUrl::fromLocalFile(jpg)};

        PickImagesOptions seen;
        const auto many = kelo::waitFor(pickImages(dialogAnswering(chosen, &seen), {true, 1, std::nullopt, false}));
        QVERIFY(seen.allowsMultipleSelection);
        QCOMPARE(many.size(), 2);
        QCOMPARE(many[0].fileName, QStringLiteral("one.png"));
        QCOMPARE(many[0].mimeType, QStringLiteral("image/png"));
        QCOMPARE(many[0].width.value_or(-1), 30);
        QCOMPARE(many[0].height.value_or(-1), 20);
        QCOMPARE(many[0].fileSize.value_or(-1), QFileInfo(png).size());
        QCOMPARE(many[1].mimeType, QStringLiteral("image/jpeg"));
        QCOMPARE(many[1].fileUri, QUrl::fromLocalFile(jpg).toString());

        // With the third option set to 1, only one of the two chosen files is returned.
        QCOMPARE(kelo::waitFor(pickImages(dialogAnswering(chosen), {true, 1, 1, false})).size(), 1);
        // With default options, only the first chosen file is returned. An empty choice gives an
        // empty list rather than an error.
        const auto single = kelo::waitFor(pickImages(dialogAnswering(chosen)));
        QCOMPARE(single.size(), 1);
        QCOMPARE(single[0].fileName, QStringLiteral("one.png"));
        QVERIFY(kelo::waitFor(pickImages(dialogAnswering({}))).isEmpty());
    }

    void pickFailureCarriesCause()
    {
        // The `co_return` makes the lambda a coroutine, so the exception is raised inside the task
        // that pickImages awaits, not by the call that creates it.
        ImageFileDialog broken = [](PickImagesOptions) -> QCoro::Task<QList<QUrl>> {
            throw std::runtime_error("portal gone");
            co_return {};
        };
        try {
            kelo::waitFor(pickImages(broken));
            QFAIL("picking should fail");
        } catch (const PickImagesError &error) {
            // Any picker failure is reported with this fixed message, and its cause keeps the
            // original exception.
            QCOMPARE(error.message(), QStringLiteral("Failed to pick images"));
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, std::rethrow_exception(error.cause()));
        }
    }

    // The camera picker resolves to an empty optional rather than failing.
    void cameraResolvesNothing() { QVERIFY(!kelo::waitFor(pickImageFromCamera()).has_value()); }
};

QTEST_GUILESS_MAIN(TestUploadHelpers)
#include "tst_upload_helpers.moc"
