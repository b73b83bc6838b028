// How long the preparation of a 12-megapixel camera photo takes (decode, scale into the budget,
// re-compress), and how long the header-only size read takes.
#include "messaging/upload/ImagePreparation.h"
#include "tests/upload/ImageFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace kelo::messaging;

// Benchmarks both upload paths on one shared photo that initTestCase writes once, so the timed
// loops measure only preparation and the header read.
class BenchUploadPrepare : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Prepared outputs go here rather than next to the source photo, so removing them each
    // iteration never touches the input.
    QTemporaryDir m_work;
    QString m_photo;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_work.isValid());
        m_photo = m_dir.filePath(QStringLiteral("photo.jpg"));
        // A noisy 4000×3000 image at quality 90 keeps the encoded photo large like a real camera
        // shot, so preparation has to scale and re-compress it.
        QVERIFY(upload_fixtures::writeJpeg(upload_fixtures::noisyImage(4000, 3000, 20), m_photo, 90));
    }

    void prepareCameraPhoto()
    {
        const ImagePreparationInput input {QUrl::fromLocalFile(m_photo).toString(), QStringLiteral("photo.jpg"),
            QStringLiteral("image/jpeg"), true, {}};
        // Each iteration deletes its output file, so repeated runs do not fill the work directory.
        // The wasCompressed check makes sure the re-compress path is the one being timed.
        QBENCHMARK
        {
            const PreparedImage prepared = prepareImageForUpload(input, m_work.path());
            QVERIFY(prepared.wasCompressed);
            QFile::remove(localFilePath(prepared.fileUri));
        }
    }

    void readDimensionsOfCameraPhoto()
    {
        // The comparison with the fixture's size makes a wrong read fail the benchmark instead of
        // just being timed.
        QBENCHMARK
        {
            QCOMPARE(readImageDimensions(m_photo), std::optional(QSize(4000, 3000)));
        }
    }
};

QTEST_GUILESS_MAIN(BenchUploadPrepare)
#include "bench_upload_prepare.moc"
