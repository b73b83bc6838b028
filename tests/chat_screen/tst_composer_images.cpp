// The composer's pictures: the three slots (what is kept when more are picked, pasted or dropped),
// uploads that start at once and settle per entry, retries, removal, a change of conversation, and
// the wait for every upload before a send. Also what a paste brings.
#include "chat/screen/ClipboardImages.h"
#include "chat/screen/ComposerImages.h"
#include "shell/Async.h"
#include "tests/chat_send/FakeUploader.h"

#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kelo::chat;
using kelo::messaging::PickedImage;

namespace {

// Joins each row's status with commas, for example "failed,ready", so the whole list compares as
// one string that QTRY_COMPARE can poll.
QString statuses(const ComposerImages &images)
{
    QStringList out;
    for (int row = 0; row < images.rowCount(); ++row) {
        out.append(images.data(images.index(row), ComposerImages::StatusRole).toString());
    }
    return out.join(QLatin1Char(','));
}

} // namespace

// Each test makes its own FakeUploader and ComposerImages. The picture files all go into one
// temporary directory that lasts as long as the test object.
class TestComposerImages : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A picture file of the given size (PNG).
    QUrl picture(const QString &name, int width = 40, int height = 30)
    {
        // A solid-colour PNG gives addFiles a real, decodable image. Its size is chosen so a test
        // can exercise the scaling down.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // A name used again overwrites the earlier file at the same path.
        const QString path = m_dir.filePath(name);
        image.save(path, "PNG");
        return QUrl::fromLocalFile(path);
    }

    // Files are named p0, p1 and so on by index, so two calls rewrite the same files and return
    // equal URLs for the indices they share.
    QList<QUrl> pictures(int count)
    {
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i) {
            urls.append(picture(QStringLiteral("p%1.png").arg(i)));
        }
        return urls;
    }

private slots:
    void freeSlots_data()
    {
        QTest::addColumn<int>("already"); // pictures attached before
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("limited");
        // At most three pictures are attached, and addFiles reports how many it added and whether
        // it left any out. For example, with one attached and five pasted, only two slots are
        // free, so two are added and limited is true.
        QTest::newRow("one of three") << 0 << 1 << 1 << false;
        QTest::newRow("three fit exactly") << 0 << 3 << 3 << false;
        QTest::newRow("four picked keeps three") << 0 << 4 << 3 << true;
        QTest::newRow("five pasted with two free adds two") << 1 << 5 << 2 << true;
        QTest::newRow("none free") << 3 << 2 << 0 << true;
    }
    void freeSlots()
    {
        QFETCH(int, already);
        QFETCH(int, offered);
        QFETCH(int, added);
        QFETCH(bool, limited);
        test_support::FakeUploader uploader;
        ComposerImages images;
        images.setUploader(&uploader, QStringLiteral("c-1"));
        const QList<QUrl> first = pictures(already);
        // The first batch only sets up the row; it always fits, so added equals already.
        QCOMPARE(images.addFiles(first, QStringLiteral("album")).value(QStringLiteral("added")).toInt(), already);

        const QList<QUrl> more = pictures(offered);
        const QVariantMap outcome = images.addFiles(more, QStringLiteral("paste"));
        QCOMPARE(outcome.value(QStringLiteral("added")).toInt(), added);
        QCOMPARE(outcome.value(QStringLiteral("limited")).toBool(), limited);
        // The count is capped at three, and remainingSlots is whatever is left of the three.
        QCOMPARE(images.count(), std::min(3, already + offered));
        QCOMPARE(images.remainingSlots(), 3 - images.count());
        // The first ones offered are the ones kept, each uploading under its own entry id.
        QCOMPARE(uploader.imageCalls.size(), images.count());
        // The first batch's uploads come first in imageCalls. The new batch's calls therefore
        // start at index already, in the order the files were offered.
        for (int i = 0; i < added; ++i) {
            QCOMPARE(uploader.imageCalls.at(already + i).fileUri, more.at(i).toString());
        }
    }

    void anUndecodableFileFailsTheWholeBatch()
    {
        test_support::FakeUploader uploader;
        ComposerImages images;
        images.setUploader(&uploader, QStringLiteral("c-1"));
        QFile broken(m_dir.filePath(QStringLiteral("broken.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        // One file that cannot be decoded rejects the whole batch: the good picture is not added
        // either, and no upload starts.
        const QVariantMap outcome
            = images.addFiles({picture(QStringLiteral("ok.png")), QUrl::fromLocalFile(broken.fileName())}, "paste");
        QVERIFY(outcome.value(QStringLiteral("failed")).toBool());
        QCOMPARE(images.count(), 0);
        QVERIFY(uploader.imageCalls.isEmpty());
    }

    void picturesAreFittedIntoThePixelBudget()
    {
        test_support::FakeUploader uploader;
        ComposerImages images;
        images.setUploader(&uploader, QStringLiteral("c-1"));
        images.addFiles({picture(QStringLiteral("big.png"), 2000, 1500)}, QStringLiteral("album"));
        // The 2000 x 1500 picture is scaled by about 0.577 on each side to 1154 x 865, keeping
        // roughly its 4:3 shape.
        QCOMPARE(images.data(images.index(0), ComposerImages::WidthRole).toInt(), 1154);
        QCOMPARE(images.data(images.index(0), ComposerImages::HeightRole).toInt(), 865);
    }

    void failedUploadsStayUntilRetried()
    {
        test_support::FakeUploader uploader;
        // failNext makes the fake fail that many of the next uploads. Here only the first
        // picture's upload fails while the second succeeds, since each entry settles on its own.
        uploader.failNext = 1;
        ComposerImages images;
        images.setUploader(&uploader, QStringLiteral("c-1"));
        images.addFiles(pictures(2), QStringLiteral("album"));
        QTRY_COMPARE(statuses(images), QStringLiteral("failed,ready"));
        QVERIFY(!images.hasUploading());

        // Retrying works only on a failed entry.
        const QString ready = images.data(images.index(1), ComposerImages::IdRole).toString();
        // Retrying an entry that is already ready starts nothing, so the call count stays at the
        // first two.
        images.retryUpload(ready);
        QCOMPARE(uploader.imageCalls.size(), 2);
        images.retryUpload(images.data(images.index(0), ComposerImages::IdRole).toString());
        QCOMPARE(uploader.imageCalls.size(), 3);
        QTRY_COMPARE(statuses(images), QStringLiteral("ready,ready"));
    }

    void ensureAllUploadedRetriesFailedOnesFirst_data()
    {
        QTest::addColumn<int>("failures"); // uploads that fail, from the first
        QTest::addColumn<bool>("sent");
        QTest::newRow("all fine") << 0 << true;
        QTest::newRow("one failed, fine on the retry") << 1 << true;
        QTest::newRow("both failed, one fails again") << 3 << false;
    }
    void ensureAllUploadedRetriesFailedOnesFirst()
    {
        QFETCH(int, failures);
        QFETCH(bool, sent);
        test_support::FakeUploader uploader;
        // With 3 failures, both first uploads fail and the retry of the first fails too, so no
        // list comes back. With 1, only the first fails, and its retry succeeds.
        uploader.failNext = failures;
        ComposerImages images;
        images.setUploader(&uploader, QStringLiteral("c-1"));
        const QList<QUrl> files = pictures(2);
        images.addFiles(files, QStringLiteral("album"));
        // waitFor runs the task to completion. An empty optional means some upload still failed
        // after the retry.
        const auto uploaded = kelo::waitFor(images.ensureAllUploaded());
        QCOMPARE(uploaded.has_value(), sent);
        if (sent) {
            QCOMPARE(uploaded->size(), 2);
            // Results come in entry order. Each one carries the local file, the entry id as its
            // client message id, and the uploaded URL.
            QCOMPARE(uploaded->at(0).localUri, files.at(0).toString());
            QCOMPARE(uploaded->at(0).clientMessageId, images.data(images.index(0), ComposerImages::IdRole).toString());
            QVERIFY(uploaded->at(0).remote.url.endsWith(uploaded->at(0).clientMessageId + QStringLiteral(".jpg")));
        } else {
            // Everything is kept for the user to retry or remove.
            QCOMPARE(images.count(), 2);
        }
    }

    void aChangeOfConversationEmptiesTheListAndDropsLateResults()
    {
        test_support::FakeUploader uploader;
        ComposerImages images;
        images.setUploader(&uploader, QStringLiteral("c-1"));
        images.addFiles(pictures(1), QStringLiteral("album"));
        QCOMPARE(uploader.imageCalls.constLast().clientMessageId,
            images.data(images.index(0), ComposerImages::IdRole).toString());
        // Switching to another conversation drops the entries and frees all three slots. The c-1
        // upload started earlier must not bring its entry back, so the wait afterwards succeeds
        // with an empty list instead of failing.
        images.setUploader(&uploader, QStringLiteral("c-2"));
        QCOMPARE(images.count(), 0);
        QCOMPARE(images.remainingSlots(), 3);
        const auto uploaded = kelo::waitFor(images.ensureAllUploaded());
        QVERIFY(uploaded);
        QVERIFY(uploaded->isEmpty());
    }

    void removedEntriesAreSkipped()
    {
        test_support::FakeUploader uploader;
        ComposerImages images;
        images.setUploader(&uploader, QStringLiteral("c-1"));
        images.addFiles(pictures(3), QStringLiteral("album"));
        // After the middle entry is removed, the wait returns results only for the two entries
        // that remain.
        images.removeImage(images.data(images.index(1), ComposerImages::IdRole).toString());
        QCOMPARE(images.count(), 2);
        const auto uploaded = kelo::waitFor(images.ensureAllUploaded());
        QVERIFY(uploaded);
        QCOMPARE(uploaded->size(), 2);
    }

    void pastesBringImageFilesOrAPicture()
    {
        QTemporaryDir work;
        QMimeData files;
        const QUrl png = picture(QStringLiteral("clip.png"));
        QFile text(m_dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("hello");
        text.close();
        // Only local files that decode as images are kept; the text file and the remote https URL
        // are dropped.
        files.setUrls({png, QUrl::fromLocalFile(text.fileName()), QUrl(QStringLiteral("https://example.com/a.png"))});
        QCOMPARE(extractImageFiles(files, work.path()), QList<QUrl> {png});

        QMimeData bitmap;
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(Qt::red);
        // Raw image data with no file is written into the given directory as pasted-image.png and
        // returned as a file URL of the same size.
        bitmap.setImageData(image);
        const QList<QUrl> written = extractImageFiles(bitmap, work.path());
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.first().fileName(), QStringLiteral("pasted-image.png"));
        QCOMPARE(QImage(written.first().toLocalFile()).size(), QSize(20, 10));

        QMimeData words;
        words.setText(QStringLiteral("just text"));
        // Text alone yields no files.
        QVERIFY(extractImageFiles(words, work.path()).isEmpty());
    }
};

// Unlike the rules test, this one uses QTEST_MAIN, which creates a GUI application when Qt GUI is
// linked.
QTEST_MAIN(TestComposerImages)
#include "tst_composer_images.moc"
