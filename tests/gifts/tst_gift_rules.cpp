// Gift rules (pictures, names, ages, the pause's seconds), the sheet's decisions (notices, the send
// button, request ids kept for retries, what each refusal does) and the records' paging.
#include "chat/gifts/GiftRecordsModel.h"
#include "chat/gifts/GiftRules.h"
#include "chat/gifts/GiftSheetController.h"
#include "chat/ui/ToastStore.h"
#include "core/Errors.h"
#include "core/i18n/I18n.h"
#include "messaging/ConversationsStore.h"
#include "messaging/GroupCountStore.h"
#include "messaging/SessionSource.h"
#include "messaging/shells/GiftStore.h"
#include "messaging/shells/WalletStore.h"

#include <QDateTime>
#include <QTest>

using namespace kelo;
using namespace kelo::chat;
using namespace kelo::messaging;

namespace {

// Members are built in declaration order, so each store's constructor gets the stores declared
// above it. The lambdas capture this and read walletBalance, now, refuseWith and ids only when
// they are called, so a test can change those fields after construction.
struct SheetWorld {
    ManualSessionSource session;
    GroupCountStore groupCount {[]() -> QCoro::Task<GroupList> { co_return GroupList {}; }, session};
    ConversationsStore conversations {groupCount, session};
    // Empty makes the balance fetch throw, as if the wallet were offline. A value is what the next
    // fetch returns.
    std::optional<double> walletBalance;
    WalletStore wallet {{[this]() -> QCoro::Task<core::Balance> {
                             if (!walletBalance)
                                 throw std::runtime_error("offline");
                             co_return core::Balance {*walletBalance};
                         },
                            []() -> QCoro::Task<core::MissionsOverview> { co_return core::MissionsOverview {}; },
                            [this] { return now; }},
        conversations, session};
    // Fake clock in milliseconds, shared by the wallet, the gift store and the sheet. Tests step
    // the pause by advancing it by hand.
    qint64 now = 1'000'000'000;
    // Every request id the send call received, in order, refused sends included, so retries can be
    // checked for reuse.
    QStringList sentIds;
    // Empty lets the send succeed with the canned answer below.
    std::optional<int> refuseWith; // an envelope code; 0 for a transport failure
    int walletCalls = 0;
    // The prices matter to the sheet test: shrimp costs 10 and crab 30. A balance of 12 leaves
    // crab 18 short while shrimp still fits.
    GiftStore gifts {{[]() -> QCoro::Task<core::GiftSkusResult> {
                          co_return core::GiftSkusResult {true,
                              {core::GiftSku {"SHRIMP", "小虾", "Shrimp", 10, std::nullopt, 1},
                                  core::GiftSku {"CRAB", "螃蟹", "Crab", 30, std::nullopt, 3}}};
                      },
                         [this](QString, QString, QString requestId) -> QCoro::Task<core::SendGiftResult> {
                             sentIds << requestId;
                             if (refuseWith) {
                                 if (*refuseWith == 0)
                                     throw std::runtime_error("network down");
                                 throw core::ApiResponseError(*refuseWith, QStringLiteral("refused"));
                             }
                             // The retry test reads 70 back as the wallet's new balance and 4.2 as
                             // the seconds of pause.
                             co_return core::SendGiftResult {1, 70, std::nullopt, 4.2};
                         },
                         nullptr, [this] { return now; }},
        wallet, session};
    ui::ToastStore toasts;
    // English locale, so notice and toast texts compare against the en-US strings.
    i18n::I18n i18n {QStringLiteral("en-US"), i18n::RESOURCES()};
    // Counter behind the sheet's id generator, which yields req-1, req-2 and so on, so a kept id
    // can be told from a fresh one.
    int ids = 0;
    GiftSheetController sheet {{&gifts, &wallet, &toasts, &i18n, [this] { return now; },
        [this] { return QStringLiteral("req-%1").arg(++ids); }}};

    // Sets an authenticated session, then starts the catalog fetch and activates the sheet for
    // space s1, so each test begins signed in with a sheet ready to select.
    SheetWorld()
    {
        session.set(QString::fromLatin1(SESSION_AUTHED), QStringLiteral("u1"), QStringLiteral("t"));
        gifts.startFetchCatalog();
        sheet.setSpaceNo(QStringLiteral("s1"));
        sheet.setActive(true);
    }
    // Stores the value for later fetches and, when there is one, pushes it straight into the
    // wallet so the sheet sees it without a fetch. Empty only makes future fetches fail and leaves
    // the wallet's current balance untouched.
    void setBalance(std::optional<double> b)
    {
        walletBalance = b;
        if (b)
            wallet.setBalance(*b);
    }
};

} // namespace

class TstGiftRules : public QObject {
    Q_OBJECT

private slots:
    // Known codes each map to their own picture and tile colour. The unknown LOBSTER is expected
    // to reuse the crab picture with a tile colour of its own.
    void foodPictures_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("tile");
        QTest::newRow("shrimp") << "SHRIMP"
                                << "food-shrimp"
                                << "#fbeae6";
        QTest::newRow("fish") << "FISH"
                              << "food-fish"
                              << "#faf1dc";
        QTest::newRow("crab") << "CRAB"
                              << "food-crab"
                              << "#fce9df";
        QTest::newRow("unknown") << "LOBSTER"
                                 << "food-crab"
                                 << "#f4f2f7";
    }
    void foodPictures()
    {
        QFETCH(QString, code);
        QFETCH(QString, picture);
        // The picture is checked by containment, so only the picture's name has to appear in the
        // returned string. The tile colour is compared as its #rrggbb name.
        QVERIFY2(giftFoodImage(code).contains(picture), qPrintable(giftFoodImage(code)));
        QTEST(giftFoodTileBg(code).name(), "tile");
    }

    void names()
    {
        // The locale picks the name: zh-CN gives the first argument, en-US the second.
        QCOMPARE(giftSkuName("小虾", "Shrimp", "zh-CN"), QStringLiteral("小虾"));
        QCOMPARE(giftSkuName("小虾", "Shrimp", "en-US"), QStringLiteral("Shrimp"));
    }

    // The rows sit on the boundaries. 59 s is "Just now". 61 min drops to "1 hr". 59 min 59 s
    // stays in minutes. 23 h 59 min stays "23 hr". 29 days stays in days. 31 days switches to a
    // month/day date.
    void ages_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << qint64(59'000) << "Just now";
        QTest::newRow("61 min") << qint64(61 * 60'000) << "1 hr ago";
        QTest::newRow("59 min") << qint64(59 * 60'000 + 59'000) << "59 min ago";
        QTest::newRow("23 h") << qint64(23 * 3600'000 + 59 * 60'000) << "23 hr ago";
        QTest::newRow("29 days") << qint64(29LL * 86400'000) << "29 days ago";
        QTest::newRow("31 days") << qint64(31LL * 86400'000) << "2/28";
    }
    void ages()
    {
        QFETCH(qint64, ageMs);
        const i18n::I18n i18n {QStringLiteral("en-US"), i18n::RESOURCES()};
        // A fixed noon UTC clock makes the 31-day row produce the same date text on every run.
        const qint64 now = QDateTime(QDate(2026, 3, 31), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
        const QString created = QDateTime::fromMSecsSinceEpoch(now - ageMs, Qt::UTC).toString(Qt::ISODateWithMs);
        QTEST(formatGiftTime(created, now, i18n), "text");
        // A creation time that does not parse as a timestamp gives empty text.
        QCOMPARE(formatGiftTime(QStringLiteral("yesterday"), now, i18n), QString());
    }

    void pauseSeconds_data()
    {
        QTest::addColumn<qint64>("leftMs");
        QTest::addColumn<int>("seconds");
        // The expected values round up: 4200 ms shows 5, 300 ms shows 1, and an exact 3000 ms
        // stays 3.
        QTest::newRow("4.2 s") << qint64(4200) << 5;
        QTest::newRow("0.3 s") << qint64(300) << 1;
        QTest::newRow("exactly 3 s") << qint64(3000) << 3;
    }
    void pauseSeconds()
    {
        QFETCH(qint64, leftMs);
        // The deadline is 1000 + leftMs and now is 1000, so the gap passed in is exactly leftMs.
        QTEST(cooldownSecondsLeft(1000 + leftMs, 1000), "seconds");
    }

    void theSheetShowsOneOfNoticeOrSendButton()
    {
        SheetWorld w;
        QCOMPARE(w.sheet.sendLabel(), QStringLiteral("Pick one to send"));
        QVERIFY(!w.sheet.canSend());
        // Balance unknown: a 30-shell food can be sent.
        w.sheet.select(QStringLiteral("CRAB"));
        QCOMPARE(w.sheet.notice(), QString());
        QCOMPARE(w.sheet.sendLabel(), QStringLiteral("Send · Crab"));
        QVERIFY(w.sheet.canSend());
        // A balance of 12: short by 18, the missions way instead of the send button.
        w.setBalance(12);
        QCOMPARE(w.sheet.notice(), QStringLiteral("shortfall"));
        QCOMPARE(w.sheet.noticeText(), QStringLiteral("Not enough shells — 18 more needed"));
        QVERIFY(!w.sheet.canSend());
        // Shrimp costs 10, which 12 covers, so the shortfall notice goes away.
        w.sheet.select(QStringLiteral("SHRIMP"));
        QCOMPARE(w.sheet.notice(), QString());
    }

    void theRequestIdIsKeptForARetryOfTheSameFood()
    {
        SheetWorld w;
        w.setBalance(100);
        // Zero makes the send throw a plain runtime_error rather than an envelope error.
        w.refuseWith = 0; // the network failed
        w.sheet.select(QStringLiteral("SHRIMP"));
        w.sheet.send();
        // Sends finish asynchronously, so each wait lets the failure settle before the next send
        // starts.
        QTRY_VERIFY(!w.sheet.sending());
        w.sheet.send();
        QTRY_VERIFY(!w.sheet.sending());
        // Switching food drops the kept req-1, so the crab send takes req-2.
        w.sheet.select(QStringLiteral("CRAB"));
        w.sheet.send();
        QTRY_VERIFY(!w.sheet.sending());
        QCOMPARE(w.sentIds, (QStringList {"req-1", "req-1", "req-2"}));
        // A failed send left a toast.
        QCOMPARE(w.toasts.property("message").toString().isEmpty(), false);
        // Success forgets the request; the next send of the same food is a new gift.
        w.refuseWith.reset();
        // The crab is still selected, so this send reuses the kept req-2, and now it succeeds.
        w.sheet.send();
        QTRY_VERIFY(!w.sheet.sending());
        QCOMPARE(w.sentIds.last(), QStringLiteral("req-2"));
        QCOMPARE(w.sheet.rememberedRequestId(), QString());
        QCOMPARE(w.wallet.balance(), std::optional<double>(70)); // the answer's balance
        // The answer gave 4.2 s of pause: the notice counts 5, then 4 a second later, and goes on
        // the first tick after the pause.
        QCOMPARE(w.sheet.notice(), QStringLiteral("cooldown"));
        QCOMPARE(w.sheet.noticeText(), QStringLiteral("Still munching the last one, try again in 5s"));
        // One second on, 3.2 s are left, which rounds up to 4. The QTRY waits for the sheet's own
        // tick to read the clock again.
        w.now += 1000;
        QTRY_COMPARE_WITH_TIMEOUT(
            w.sheet.noticeText(), QStringLiteral("Still munching the last one, try again in 4s"), 1500);
        // Now 4.3 s have passed since the send, beyond the 4.2 s pause, so the next tick clears
        // the notice.
        w.now += 3300;
        QTRY_COMPARE_WITH_TIMEOUT(w.sheet.notice(), QString(), 1500);
    }

    void eachRefusalHasItsOutcome_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("stillEnabled");
        // Not enough shells expects no toast, because its outcome is the shortfall notice. Only
        // gifting off closes the sheet and disables gifting.
        QTest::newRow("not enough shells") << 42001 << "" << false << true;
        QTest::newRow("cooling down") << 42010 << "Still munching the last one, hold on" << false << true;
        QTest::newRow("daily limit") << 42011 << "That's plenty for today, come back tomorrow" << false << true;
        QTest::newRow("gifting off") << 42008 << "Gifting isn't available yet" << true << false;
        QTest::newRow("unknown food") << 42009 << "Didn't go through, try again" << false << true;
        QTest::newRow("network") << 0 << "Didn't go through, try again" << false << true;
    }
    void eachRefusalHasItsOutcome()
    {
        QFETCH(int, code);
        QFETCH(QString, toast);
        SheetWorld w;
        w.setBalance(100);
        // Waits for the catalog first, so the outcome comes from the refusal and not from a
        // catalog still loading.
        QTRY_COMPARE(w.gifts.catalogStatus(), QStringLiteral("ready"));
        w.refuseWith = code;
        int closes = 0;
        connect(&w.sheet, &GiftSheetController::closeRequested, this, [&] { ++closes; });
        // This is set after setBalance(100), so the wallet still shows 100 at send time. Only a
        // later fetch returns 5.
        w.walletBalance = 5; // what the service says after a refusal for lack of shells
        w.sheet.select(QStringLiteral("SHRIMP"));
        w.sheet.send();
        QTRY_VERIFY(!w.sheet.sending());
        QTEST(w.toasts.property("message").toString(), "toast");
        QTEST(closes == 1, "closes");
        QTEST(w.gifts.giftEnabled(), "stillEnabled");
        QCOMPARE(w.sheet.selectedCode(), QStringLiteral("SHRIMP")); // the selection stays
        if (code == 42001) {
            QTRY_COMPARE(w.wallet.balance(), std::optional<double>(5)); // refreshed: the shortfall shows
            QCOMPARE(w.sheet.notice(), QStringLiteral("shortfall"));
        }
        // No refusal starts the feeding animation.
        QCOMPARE(w.gifts.feedPhase(), QStringLiteral("idle"));
    }

    void pagingStopsOnAPageThatBringsNothing()
    {
        // The total says 10 but the service has only 4 (records were deleted): pages of 2.
        QList<QPair<int, int>> asked;
        // Serves ids 9, 8, 7, 6 sliced by page * size and always reports total 10. With size 2,
        // page 0 gives 9 and 8, page 1 gives 7 and 6, and page 2 is empty.
        GiftRecordsSource source([&](QString, int page, int size) -> QCoro::Task<core::GiftRecordsResult> {
            asked.append({page, size});
            core::GiftRecordsResult r;
            r.total = 10;
            const int ids[] = {9, 8, 7, 6};
            for (int i = page * size; i < std::min(4, (page + 1) * size); ++i) {
                core::GiftRecord rec;
                rec.id = ids[i];
                rec.skuCode = QStringLiteral("FISH");
                rec.createdAt = QStringLiteral("2026-03-01T10:00:00Z");
                r.records.append(rec);
            }
            co_return r;
        });
        GiftRecordsModel model(source);
        model.setPageSize(2);
        model.setSpaceNo(QStringLiteral("s1"));
        QTRY_VERIFY(model.answered());
        // The repeated calls while a page is loading lead to one request per page, as the asked
        // list shows.
        for (int i = 0; i < 10; ++i)
            model.loadMore();
        QTRY_VERIFY(!model.loading());
        // The second burst fetches the empty page 2. After it, the third burst asks for nothing
        // more.
        for (int i = 0; i < 10; ++i)
            model.loadMore();
        QTRY_VERIFY(!model.loading());
        for (int i = 0; i < 10; ++i)
            model.loadMore();
        QCOMPARE(model.records().size(), 4);
        QVERIFY(!model.canLoadMore());
        QCOMPARE(asked, (QList<QPair<int, int>> {{0, 2}, {1, 2}, {2, 2}})); // the empty page 2 ends it
    }

    void aShiftedPageAddsNoDuplicates()
    {
        // A new gift arrived between pages: page 1 repeats the last record of page 0.
        GiftRecordsSource source([&](QString, int page, int) -> QCoro::Task<core::GiftRecordsResult> {
            core::GiftRecordsResult r;
            r.total = 4;
            const QList<int> ids = page == 0 ? QList<int> {5, 4} : QList<int> {4, 3};
            for (int id : ids) {
                core::GiftRecord rec;
                rec.id = id;
                r.records.append(rec);
            }
            co_return r;
        });
        GiftRecordsModel model(source);
        model.setPageSize(2);
        model.setSpaceNo(QStringLiteral("s1"));
        QTRY_VERIFY(model.answered());
        model.loadMore();
        // The repeated 4 is kept once.
        QTRY_COMPARE(model.records().size(), 3);
        QStringList ids;
        for (const QVariant &r : model.records())
            ids << r.toMap().value("id").toString();
        QCOMPARE(ids, (QStringList {"5", "4", "3"}));
    }
};

QTEST_GUILESS_MAIN(TstGiftRules)
#include "tst_gift_rules.moc"
