// The upload queue: how many run at once, what starts when one settles, retry, remove, clear, and
// results that arrive for removed tasks. The uploader is a fake whose uploads the test settles.
#include "core/Errors.h"
#include "messaging/Latch.h"
#include "messaging/upload/ImageUploadQueue.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <limits>

using namespace kelo::messaging;

// Registers std::optional<double> so it can be a QTest column in concurrencyLimit.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Uploads that wait until the test settles them.
class HandUploader {
public:
    // One upload start. The coroutine and the test share it, so the test can settle it after the
    // coroutine has suspended.
    struct Pending {
        UploadTaskInput input;
        // Each start gets its own latch; opening it resumes the coroutine waiting on it.
        std::shared_ptr<Latch> latch = std::make_shared<Latch>();
        std::optional<UploadedFile> result;
        std::exception_ptr error;
    };

    // Each call of the returned function is one start. It is recorded in m_started before the
    // wait, so startedIds and startedCount include uploads not yet settled. The lambda captures
    // this, so the HandUploader must outlive every upload the queue starts.
    UploadTaskFunction function()
    {
        return [this](UploadTaskInput input) -> QCoro::Task<UploadedFile> {
            auto pending = std::make_shared<Pending>();
            pending->input = std::move(input);
            m_started.append(pending);
            co_await Latch::wait(pending->latch);
            // A set error wins over a result and is rethrown into the queue.
            if (pending->error) {
                std::rethrow_exception(pending->error);
            }
            co_return *pending->result;
        };
    }

    // Ids come in start order; a task started twice appears twice.
    QStringList startedIds() const
    {
        QStringList ids;
        for (const auto &p : m_started) {
            ids.append(p->input.taskId);
        }
        return ids;
    }
    qsizetype startedCount() const { return m_started.size(); }

    // Settles the latest start of `taskId`.
    void succeed(const QString &taskId)
    {
        // The URL embeds the task id, so tests can see which result landed on which row.
        settle(taskId, UploadedFile {"https://s/" + taskId, "https://s", taskId}, {});
    }
    void fail(const QString &taskId, const QString &message)
    {
        // The queue derives the row's error code from this message, as threeOfFiveAtOnce shows.
        settle(taskId, std::nullopt, std::make_exception_ptr(kelo::core::Error(message)));
    }
    // Settles the start number `index` (0 = the first upload started), whatever task it was for.
    void succeedStart(qsizetype index)
    {
        // Goes by start position, not id, so an earlier start of a reused id can be settled after
        // a newer one exists.
        const auto &pending = m_started.at(index);
        pending->result = UploadedFile {"https://s/late", "https://s", pending->input.taskId};
        pending->latch->open();
    }
    // Refers to the latest start of that id.
    const UploadTaskInput &inputOf(const QString &taskId) const { return find(taskId)->input; }

private:
    std::shared_ptr<Pending> find(const QString &taskId) const
    {
        // Searches from the newest start backwards, so a retried or re-enqueued id resolves to its
        // latest start.
        for (qsizetype i = m_started.size() - 1; i >= 0; --i) {
            if (m_started[i]->input.taskId == taskId) {
                return m_started[i];
            }
        }
        // A test that settles an id that never started aborts at once.
        qFatal("no upload started for %s", qPrintable(taskId));
    }
    void settle(const QString &taskId, std::optional<UploadedFile> result, std::exception_ptr error)
    {
        const auto pending = find(taskId);
        pending->result = std::move(result);
        pending->error = std::move(error);
        pending->latch->open();
    }

    QList<std::shared_ptr<Pending>> m_started;
};

UploadTaskInput task(const QString &id)
{
    // The file under /tmp is never created; the hand uploader never reads it.
    return UploadTaskInput {id, QStringLiteral("onboarding"), "file:///tmp/" + id + ".jpg", id + ".jpg",
        QStringLiteral("image/jpeg"), true};
}

QList<UploadTaskInput> tasks(int n)
{
    QList<UploadTaskInput> out;
    for (int i = 1; i <= n; ++i) {
        // Ids run from shot-1 to shot-n and match row order.
        out.append(task(QStringLiteral("shot-%1").arg(i)));
    }
    return out;
}

QStringList statuses(const ImageUploadQueue &queue)
{
    QStringList out;
    for (int row = 0; row < queue.rowCount(); ++row) {
        // Each row's status string, read through StatusRole.
        out.append(queue.data(queue.index(row), ImageUploadQueue::StatusRole).toString());
    }
    return out;
}

} // namespace

class TestUploadQueue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void threeOfFiveAtOnce()
    {
        HandUploader uploader;
        // Concurrency limit of 3.
        ImageUploadQueue queue({nullptr, uploader.function(), 3});
        queue.enqueue(tasks(5));
        // enqueue starts the first three before it returns; the rest wait.
        QCOMPARE(uploader.startedIds(), (QStringList {"shot-1", "shot-2", "shot-3"}));
        QCOMPARE(statuses(queue), (QStringList {"uploading", "uploading", "uploading", "queued", "queued"}));
        QCOMPARE(uploader.inputOf("shot-2").scene, QStringLiteral("onboarding"));
        QCOMPARE(uploader.inputOf("shot-2").fileName, QStringLiteral("shot-2.jpg"));

        // The second finishes first: the fourth starts, not the fifth.
        uploader.succeed("shot-2");
        // The fourth start happens inside succeed(), so settling resumes the queue synchronously.
        QCOMPARE(uploader.startedIds(), (QStringList {"shot-1", "shot-2", "shot-3", "shot-4"}));
        QCOMPARE(statuses(queue), (QStringList {"uploading", "success", "uploading", "uploading", "queued"}));
        // The result's URL is on the settled row.
        QCOMPARE(queue.data(queue.index(1), ImageUploadQueue::UrlRole).toString(), QStringLiteral("https://s/shot-2"));

        // A failure frees a slot too.
        uploader.fail("shot-1", "Signed form upload failed: 500 Internal Server Error - x");
        // The failure starts shot-5, the fifth start.
        QCOMPARE(uploader.startedCount(), 5);
        QCOMPARE(statuses(queue), (QStringList {"failed", "success", "uploading", "uploading", "uploading"}));
        QCOMPARE(
            queue.data(queue.index(0), ImageUploadQueue::ErrorCodeRole).toString(), QStringLiteral("UPLOAD_FAILED"));
        // The stored task error carries the same code as the model role.
        QCOMPARE(queue.tasks().at(0).error->uploadCode(), QStringLiteral("UPLOAD_FAILED"));

        for (const char *id : {"shot-3", "shot-4", "shot-5"}) {
            uploader.succeed(id);
        }
        QCOMPARE(statuses(queue), (QStringList {"failed", "success", "success", "success", "success"}));
        // Finishing the rest adds no starts.
        QCOMPARE(uploader.startedCount(), 5);
    }

    void concurrencyLimit_data()
    {
        QTest::addColumn<std::optional<double>>("concurrency");
        QTest::addColumn<int>("startedOfSix");
        QTest::newRow("none means no limit") << std::optional<double>() << 6;
        // 2.9 is floored to 2.
        QTest::newRow("floored") << std::optional<double>(2.9) << 2;
        // Zero, negative, NaN and infinite limits all start every task.
        QTest::newRow("zero means no limit") << std::optional<double>(0) << 6;
        QTest::newRow("negative means no limit") << std::optional<double>(-3) << 6;
        QTest::newRow("not a number means no limit") << std::optional<double>(std::nan("")) << 6;
        QTest::newRow("infinite means no limit") << std::optional<double>(std::numeric_limits<double>::infinity()) << 6;
        // A positive value below one still allows one upload instead of none.
        QTest::newRow("below one allows one") << std::optional<double>(0.5) << 1;
        QTest::newRow("more than tasks") << std::optional<double>(10) << 6;
    }
    void concurrencyLimit()
    {
        QFETCH(std::optional<double>, concurrency);
        QFETCH(int, startedOfSix);
        HandUploader uploader;
        // The optional limit is passed as it is.
        ImageUploadQueue queue({nullptr, uploader.function(), concurrency});
        queue.enqueue(tasks(6));
        QCOMPARE(uploader.startedCount(), startedOfSix);
    }

    void retryRequeuesOnlyFailed()
    {
        HandUploader uploader;
        // A limit of 1 makes the retried task wait behind the running one.
        ImageUploadQueue queue({nullptr, uploader.function(), 1});
        queue.enqueue(tasks(2));
        uploader.fail("shot-1", "boom");
        QCOMPARE(statuses(queue), (QStringList {"failed", "uploading"}));
        // "boom" matches no known message, so the code is UNKNOWN.
        QCOMPARE(queue.data(queue.index(0), ImageUploadQueue::ErrorCodeRole).toString(), QStringLiteral("UNKNOWN"));

        queue.retry("shot-2"); // uploading: unchanged
        queue.retry("shot-1"); // back in line behind the running upload
        QCOMPARE(statuses(queue), (QStringList {"queued", "uploading"}));
        // Requeueing clears the error code.
        QCOMPARE(queue.data(queue.index(0), ImageUploadQueue::ErrorCodeRole).toString(), QString());
        // No new start yet, because shot-2 still holds the only slot.
        QCOMPARE(uploader.startedCount(), 2);

        uploader.succeed("shot-2");
        // The freed slot restarts shot-1 as the third start.
        QCOMPARE(uploader.startedIds(), (QStringList {"shot-1", "shot-2", "shot-1"}));
        // Settles the latest start of shot-1, the third.
        uploader.succeed("shot-1");
        QCOMPARE(statuses(queue), (QStringList {"success", "success"}));
        queue.retry("shot-1"); // success: unchanged
        // Retrying a successful task starts nothing.
        QCOMPARE(uploader.startedCount(), 3);
    }

    void removedTaskResultDropped()
    {
        HandUploader uploader;
        ImageUploadQueue queue({nullptr, uploader.function(), 2});
        // Spies on dataChanged to prove that the late result changes nothing.
        QSignalSpy changes(&queue, &QAbstractItemModel::dataChanged);
        queue.enqueue(tasks(3));
        queue.remove("shot-1"); // frees its slot at once
        // shot-3 starts at once in the freed slot, while shot-1's upload keeps running.
        QCOMPARE(uploader.startedIds(), (QStringList {"shot-1", "shot-2", "shot-3"}));
        QCOMPARE(queue.rowCount(), 2);

        const qsizetype before = changes.size();
        uploader.succeed("shot-1");
        // The late success of the removed task emits no dataChanged.
        QCOMPARE(changes.size(), before);
        QCOMPARE(statuses(queue), (QStringList {"uploading", "uploading"}));
        // shot-2 has moved up to row 0.
        QCOMPARE(queue.tasks().at(0).input.taskId, QStringLiteral("shot-2"));
    }

    // The same id enqueued again after removal: the first upload's late result does not land on it.
    void lateResultDoesNotReachNewTaskWithSameId()
    {
        HandUploader uploader;
        // No limit, so both starts of "a" run at the same time.
        ImageUploadQueue queue({nullptr, uploader.function(), std::nullopt});
        queue.enqueue(task("a"));
        queue.remove("a");
        queue.enqueue(task("a"));
        QCOMPARE(uploader.startedIds(), (QStringList {"a", "a"}));
        // Settles the removed task's start, index 0.
        uploader.succeedStart(0);
        QCOMPARE(statuses(queue), (QStringList {"uploading"}));
        // No result was attached to the new row.
        QVERIFY(!queue.tasks().at(0).result);
        // fail() finds the latest start of "a", which belongs to the live row.
        uploader.fail("a", "x");
        QCOMPARE(statuses(queue), (QStringList {"failed"}));
    }

    void clearCompletedKeepsOthers()
    {
        HandUploader uploader;
        ImageUploadQueue queue({nullptr, uploader.function(), std::nullopt});
        QSignalSpy counts(&queue, &ImageUploadQueue::countChanged);
        queue.enqueue(tasks(4));
        uploader.succeed("shot-1");
        uploader.fail("shot-2", "x");
        // shot-3 is never settled and stays uploading.
        uploader.succeed("shot-4");
        // Only successful rows go; failed and uploading rows stay in order.
        queue.clearCompleted();
        QCOMPARE(statuses(queue), (QStringList {"failed", "uploading"}));
        QCOMPARE(queue.tasks().at(0).input.taskId, QStringLiteral("shot-2"));
        QCOMPARE(queue.tasks().at(1).input.taskId, QStringLiteral("shot-3"));
        // Two count changes in all, for the enqueue and the clear.
        QCOMPARE(counts.size(), 2);
    }

    // An uploader that settles at once (as a cached result would) still respects the limit and
    // runs the whole line.
    void immediateUploaderRunsEverything()
    {
        // Highest number of uploading rows seen when any upload began.
        int most = 0;
        // Set after the queue is built, because the lambda must exist before the queue does.
        ImageUploadQueue *queuePtr = nullptr;
        auto immediate = [&](UploadTaskInput input) -> QCoro::Task<UploadedFile> {
            int uploading = 0;
            for (const UploadTask &t : queuePtr->tasks()) {
                uploading += t.status == QLatin1String("uploading") ? 1 : 0;
            }
            most = std::max(most, uploading);
            // Returns without suspending, so each upload settles inside the queue's start call.
            co_return UploadedFile {"u", "h", input.taskId};
        };
        ImageUploadQueue queue({nullptr, immediate, 2});
        queuePtr = &queue;
        queue.enqueue(tasks(5));
        // All five have succeeded by the time enqueue returns, without an event loop.
        QCOMPARE(statuses(queue), QStringList(5, QStringLiteral("success")));
        QVERIFY(most <= 2);
    }

    // An empty std::function as uploader makes the constructor throw std::invalid_argument.
    void needsAnUploader() { QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ImageUploadQueue({nullptr, {}, 3})); }
};

QTEST_GUILESS_MAIN(TestUploadQueue)
#include "tst_upload_queue.moc"
