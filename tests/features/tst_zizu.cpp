// The personality reading: loading an island's reading, polling while it is generated (failed polls
// counted, five in a row fail it), starting and restarting a reading, late answers dropped, the
// completion reported once and only when it completed on the screen, the picture address rule; and
// the screenshot picker's queue (ready only with three uploaded and nothing on its way, nine per
// pick, addresses in order).
#include "features/zizu/ScreenshotPickerController.h"
#include "features/zizu/SpaceZizuController.h"

#include <QCoroTimer>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <stdexcept>

using namespace kelo;
using kelo::zizu::ScreenshotPickerController;
using kelo::zizu::SpaceZizuController;
using kelo::zizu::ZizuServices;

namespace {

// The status is always set. A non-empty type adds a zizu with fixed reasoning and picture address,
// and without a type there is no zizu at all. A non-empty error is set alongside.
core::OnboardingInsightResult answer(const QString &status, const QString &type = {}, const QString &error = {})
{
    core::OnboardingInsightResult r;
    r.status = status;
    if (!type.isEmpty()) {
        core::ZizuObj z;
        z.zizu_type = type;
        z.reasoning = QStringLiteral("because");
        z.image_url = QStringLiteral("https://pictures.example/zizu.png");
        r.zizu = z;
    }
    if (!error.isEmpty()) {
        r.error = error;
    }
    return r;
}

// The service as the screen sees it: answers in order ("" = the request fails), and what was sent.
struct FakeService {
    // Consumed front-first, one entry per fetch; nullopt makes that fetch throw. Once the queue is
    // empty every fetch answers GENERATING, so a controller that kept polling would show up in
    // fetchCount.
    std::deque<std::optional<core::OnboardingInsightResult>> fetches;
    // Left unset, every trigger throws, which models a refused start.
    std::optional<core::OnboardingInsightResult> triggerAnswer;
    int fetchCount = 0;
    // The URL list of each trigger, in call order.
    QList<QStringList> triggers;
    // The conversation id and result object of each report, in order.
    QList<QPair<QString, QJsonObject>> reports;

    ZizuServices::Options options()
    {
        ZizuServices::Options o;
        o.fetch = [this](QString) -> QCoro::Task<core::OnboardingInsightResult> {
            ++fetchCount;
            if (fetches.empty()) {
                co_return answer(QStringLiteral("GENERATING"));
            }
            auto next = fetches.front();
            fetches.pop_front();
            if (!next) {
                throw std::runtime_error("offline");
            }
            co_return *next;
        };
        o.trigger = [this](QString, QStringList urls) -> QCoro::Task<core::OnboardingInsightResult> {
            triggers.append(urls);
            if (!triggerAnswer) {
                throw std::runtime_error("refused");
            }
            co_return *triggerAnswer;
        };
        o.report = [this](QString, QString conversationId, QJsonObject result) -> QCoro::Task<> {
            reports.append({conversationId, result});
            co_return;
        };
        o.upload = [](messaging::UploadTaskInput) -> QCoro::Task<messaging::UploadedFile> { co_return {}; };
        // A 5 ms poll interval keeps polling tests short; the waits of 30 and 40 ms cover several
        // intervals.
        o.pollIntervalMs = 5;
        return o;
    }
};

// services is declared before reading, so reading is destroyed first and never outlives the
// services it points to.
struct Rig {
    FakeService service;
    std::unique_ptr<ZizuServices> services;
    SpaceZizuController reading;

    // Recreates the services, sets the island and conversation, then calls componentComplete as
    // QML would at the end of construction. The tests expect the first fetch to follow from this.
    void open(const QString &spaceNo, const QString &conversationId = QStringLiteral("conv-1"))
    {
        services = std::make_unique<ZizuServices>(service.options());
        reading.setServices(services.get());
        reading.setSpaceNo(spaceNo);
        reading.setConversationId(conversationId);
        reading.componentComplete();
    }
};

using Answers = QList<QString>; // per fetch: a status, "SUCCESS:type", "FAILED:error", or "" (fails)

// For example, "SUCCESS:Slow Burn" becomes a SUCCESS answer with type "Slow Burn" (mid(8)), and
// "FAILED:x" becomes a FAILED answer with error "x" (mid(7)).
std::deque<std::optional<core::OnboardingInsightResult>> script(const Answers &answers)
{
    std::deque<std::optional<core::OnboardingInsightResult>> out;
    for (const QString &a : answers) {
        if (a.isEmpty()) {
            out.emplace_back(std::nullopt);
        } else if (a.startsWith(QLatin1String("SUCCESS:"))) {
            out.emplace_back(answer(QStringLiteral("SUCCESS"), a.mid(8)));
        } else if (a.startsWith(QLatin1String("FAILED:"))) {
            out.emplace_back(answer(QStringLiteral("FAILED"), {}, a.mid(7)));
        } else {
            out.emplace_back(answer(a));
        }
    }
    return out;
}

} // namespace

class TestZizu : public QObject {
    Q_OBJECT

private slots:
    // A reading already SUCCESS on open is shown but never reported. NONE, or a failed first read,
    // leaves the picker (idle). GENERATING starts polling, and up to four failed polls in a row
    // are tolerated. A fifth fails the reading, and a GENERATING answer in between starts the
    // count again. A FAILED status carries the service's error text.
    void opensAndPolls_data()
    {
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("reports");
        QTest::newRow("a finished reading is shown, not reported") << Answers {"SUCCESS:Slow Burn"} << "success"
                                                                   << "Slow Burn"
                                                                   << "" << 0;
        QTest::newRow("no reading yet: the picker") << Answers {"NONE"} << "idle"
                                                    << ""
                                                    << "" << 0;
        QTest::newRow("first read fails: the picker") << Answers {""} << "idle"
                                                      << ""
                                                      << "" << 0;
        QTest::newRow("generating, then done: reported")
            << Answers {"GENERATING", "GENERATING", "SUCCESS:Slow Burn"} << "success"
            << "Slow Burn"
            << "" << 1;
        QTest::newRow("four failed polls, then done")
            << Answers {"GENERATING", "", "", "", "", "SUCCESS:Twin Flames"} << "success"
            << "Twin Flames"
            << "" << 1;
        QTest::newRow("five failed polls in a row") << Answers {"GENERATING", "", "", "", "", ""} << "failed"
                                                    << ""
                                                    << "" << 0;
        QTest::newRow("a success resets the failure count")
            << Answers {"GENERATING", "", "", "", "", "GENERATING", "", "", "", "", "SUCCESS:Anchor"} << "success"
            << "Anchor"
            << "" << 1;
        QTest::newRow("the service gave up")
            << Answers {"GENERATING", "FAILED:Not enough chat in the pictures"} << "failed"
            << ""
            << "Not enough chat in the pictures" << 0;
    }

    // Opens island S1 with the scripted answers and waits for the phase to settle. It then checks
    // that no fetch happens beyond the script, and compares the shown reading, error and reports.
    void opensAndPolls()
    {
        QFETCH(Answers, answers);
        QFETCH(QString, phase);
        QFETCH(QString, type);
        QFETCH(QString, error);
        QFETCH(int, reports);
        Rig rig;
        rig.service.fetches = script(answers);
        rig.open(QStringLiteral("S1"));
        QTRY_COMPARE(rig.reading.phase(), phase);
        // Waiting for the script to drain and then 30 ms more shows that polling stopped once the
        // phase settled.
        QTRY_VERIFY(rig.service.fetches.empty());
        QTest::qWait(30); // nothing more is asked once settled
        // Each scripted answer was fetched exactly once and nothing beyond the script.
        QCOMPARE(rig.service.fetchCount, answers.size());
        QCOMPARE(rig.reading.phase(), phase);
        QCOMPARE(rig.reading.hasZizu(), !type.isEmpty());
        if (!type.isEmpty()) {
            QCOMPARE(rig.reading.zizu()->zizu_type, type);
            // zizuForQml exposes the same type under the "zizu_type" key.
            QCOMPARE(rig.reading.zizuForQml().value("zizu_type").toString(), type);
        }
        QCOMPARE(rig.reading.error(), error);
        QCOMPARE(rig.service.reports.size(), reports);
        // A report carries the conversation id given to open and the zizu's type and picture
        // address.
        if (reports > 0) {
            QCOMPARE(rig.service.reports.first().first, QStringLiteral("conv-1"));
            QCOMPARE(rig.service.reports.first().second.value("zizu_type").toString(), type);
            QCOMPARE(rig.service.reports.first().second.value("image_url").toString(),
                QStringLiteral("https://pictures.example/zizu.png"));
        }
    }

    // With an empty island number, opening fetches nothing and generate neither triggers nor
    // leaves idle.
    void withoutAnIslandNothingIsAsked()
    {
        Rig rig;
        rig.open(QString());
        QCOMPARE(rig.reading.phase(), QStringLiteral("idle"));
        rig.reading.generate({"a", "b", "c"});
        QCOMPARE(rig.reading.phase(), QStringLiteral("idle"));
        QCOMPARE(rig.service.fetchCount, 0);
        QVERIFY(rig.service.triggers.isEmpty());
    }

    void generatesAReading_data()
    {
        QTest::addColumn<bool>("triggerFails");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("reports");
        QTest::newRow("started, then done") << false << "success" << 1;
        QTest::newRow("refused") << true << "failed" << 0;
    }

    // First settles on idle through a NONE answer. On success, the trigger returns GENERATING and
    // the next polls answer GENERATING and then SUCCESS, which is reported once. With
    // triggerAnswer unset the trigger throws, and the reading fails without a report.
    void generatesAReading()
    {
        QFETCH(bool, triggerFails);
        QFETCH(QString, phase);
        QFETCH(int, reports);
        Rig rig;
        rig.service.fetches = script({"NONE"});
        rig.open(QStringLiteral("S1"));
        QTRY_COMPARE(rig.reading.phase(), QStringLiteral("idle"));
        if (!triggerFails) {
            rig.service.triggerAnswer = answer(QStringLiteral("GENERATING"));
            rig.service.fetches = script({"GENERATING", "SUCCESS:Slow Burn"});
        }
        const QStringList urls {"https://s/1.png", "https://s/2.png", "https://s/3.png"};
        rig.reading.generate(urls);
        QTRY_COMPARE(rig.reading.phase(), phase);
        QCOMPARE(rig.service.triggers, QList<QStringList> {urls});
        QCOMPARE(rig.service.reports.size(), reports);
    }

    void restartDropsTheReadingAndLateAnswers()
    {
        Rig rig;
        rig.service.fetches = script({"GENERATING"});
        rig.open(QStringLiteral("S1"));
        QTRY_COMPARE(rig.reading.phase(), QStringLiteral("generating"));
        // restart resets the phase and drops the reading at once, without waiting for any answer.
        rig.reading.restart();
        QCOMPARE(rig.reading.phase(), QStringLiteral("idle"));
        QVERIFY(!rig.reading.hasZizu());
        const int asked = rig.service.fetchCount;
        QTest::qWait(40);
        // 40 ms is about eight poll intervals; no fetch in that time means the poll stopped.
        QCOMPARE(rig.service.fetchCount, asked); // the poll stopped
        QCOMPARE(rig.reading.phase(), QStringLiteral("idle"));
    }

    // Switching to S2 while S1 is polling loads S2's answer. S2 was already complete when loaded,
    // so nothing is reported.
    void anotherIslandDropsTheFirstOnesAnswers()
    {
        Rig rig;
        rig.service.fetches = script({"GENERATING"});
        rig.open(QStringLiteral("S1"));
        QTRY_COMPARE(rig.reading.phase(), QStringLiteral("generating"));
        rig.service.fetches = script({"SUCCESS:Second Island"});
        rig.reading.setSpaceNo(QStringLiteral("S2"));
        QTRY_COMPARE(rig.reading.phase(), QStringLiteral("success"));
        QCOMPARE(rig.reading.zizu()->zizu_type, QStringLiteral("Second Island"));
        QVERIFY(rig.service.reports.isEmpty()); // loaded, not completed here
    }

    // Only http and https addresses with a host are kept. File, qrc and data addresses, a
    // host-less address and an empty string all give "".
    void onlyWebPicturesAreShown_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("https") << "https://pictures.example/z.png"
                               << "https://pictures.example/z.png";
        QTest::newRow("http (loopback service)") << "http://127.0.0.1:8787/z.png"
                                                 << "http://127.0.0.1:8787/z.png";
        QTest::newRow("a local file") << "file:///home/someone/.ssh/id_ed25519"
                                      << "";
        QTest::newRow("a program resource") << "qrc:/qt/qml/Kelo/Ui/qml/Theme.qml"
                                            << "";
        QTest::newRow("inline data") << "data:image/png;base64,AAAA"
                                     << "";
        QTest::newRow("no host") << "https:///z.png"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void onlyWebPicturesAreShown()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QCOMPARE(SpaceZizuController::safeImageUrl(url), shown);
    }

    // The picker over a scripted upload: each file's upload waits until the test settles it.
    void pickerIsReadyOnlyWithThreeUploaded()
    {
        // Eleven local files: three for the first pick and eight for the later one (mid(3, 8) is
        // shot4 through shot11).
        QTemporaryDir dir;
        QList<QUrl> files;
        for (int i = 1; i <= 11; ++i) {
            const QString path = dir.filePath(QStringLiteral("shot%1.png").arg(i));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("png");
            files << QUrl::fromLocalFile(path);
        }
        // shot2's upload throws until this set is cleared.
        QSet<QString> failing {QStringLiteral("shot2.png")};
        ScreenshotPickerController picker(
            [&failing](messaging::UploadTaskInput input) -> QCoro::Task<messaging::UploadedFile> {
                if (failing.contains(input.fileName)) {
                    throw std::runtime_error("upload failed");
                }
                co_return messaging::UploadedFile {QStringLiteral("https://s/") + input.fileName, {}, {}};
            });
        // Two uploaded and one failed: not ready.
        QCOMPARE(picker.addFiles(files.mid(0, 3)), 0);
        QTRY_VERIFY(!picker.uploading());
        QCOMPARE(picker.uploadedCount(), 2);
        QVERIFY(!picker.ready());
        // A retry that works makes three: ready, addresses in task order.
        failing.clear();
        // retry takes a task id; "shot-2" is the task of shot2.png.
        picker.retry(QStringLiteral("shot-2"));
        QTRY_COMPARE(picker.uploadedCount(), 3);
        QVERIFY(picker.ready());
        QCOMPARE(
            picker.uploadedUrls(), QStringList({"https://s/shot1.png", "https://s/shot2.png", "https://s/shot3.png"}));
        // Removing one: not ready again.
        picker.remove(QStringLiteral("shot-1"));
        // Removing a task drops its upload from the count immediately.
        QCOMPARE(picker.uploadedCount(), 2);
        QVERIFY(!picker.ready());
        // At most nine per pick; a file that is not on this machine is counted, not queued.
        QList<QUrl> pick = files.mid(3, 8);
        // The pick has nine entries. The remote one is counted and returned as 1, and the eight
        // local ones are queued next to the two remaining tasks.
        pick.prepend(QUrl(QStringLiteral("https://elsewhere.example/x.png")));
        QCOMPARE(picker.addFiles(pick), 1);
        QCOMPARE(picker.tasks()->rowCount(), 2 + 8);
        // The two earlier uploads plus the eight new ones give ten.
        QTRY_COMPARE(picker.uploadedCount(), 10);
        // The last row, index 9, holds shot11's task, so the queue keeps the order files were
        // added in.
        QCOMPARE(picker.tasks()->index(9, 0).data(messaging::ImageUploadQueue::TaskIdRole).toString(),
            QStringLiteral("shot-11"));
        picker.clear();
        QCOMPARE(picker.tasks()->rowCount(), 0);
        QVERIFY(!picker.ready());
    }

    // s4's upload waits until release is set. With three uploaded and one still uploading, the
    // picker is not ready. Once released, it becomes ready with four.
    void pickerWaitsForUploadsOnTheirWay()
    {
        QTemporaryDir dir;
        QList<QUrl> files;
        for (int i = 1; i <= 4; ++i) {
            const QString path = dir.filePath(QStringLiteral("s%1.png").arg(i));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Files are created empty; only their names matter to this upload.
            files << QUrl::fromLocalFile(path);
        }
        bool release = false;
        ScreenshotPickerController picker(
            [&release](messaging::UploadTaskInput input) -> QCoro::Task<messaging::UploadedFile> {
                if (input.fileName == QLatin1String("s4.png")) {
                    // This always suspends once, so s4's upload is still unfinished when the other
                    // three complete.
                    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                    while (!release) {
                        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                    }
                }
                co_return messaging::UploadedFile {QStringLiteral("https://s/") + input.fileName, {}, {}};
            });
        picker.addFiles(files);
        QTRY_COMPARE(picker.uploadedCount(), 3);
        QVERIFY(picker.uploading());
        QVERIFY(!picker.ready()); // three uploaded, a fourth still uploading
        release = true;
        QTRY_VERIFY(picker.ready());
        QCOMPARE(picker.uploadedCount(), 4);
    }
};

// No window is created here, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestZizu)
#include "tst_zizu.moc"
