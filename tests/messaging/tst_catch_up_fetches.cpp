// Catch-up fetches: at most one per conversation on the wire; identical ones asked for while it runs
// share one further fetch that starts after it; other conversations are not held up; failures reach
// only the callers of the fetch that failed.
#include "messaging/CatchUpFetches.h"
#include "messaging/Latch.h"
#include "shell/Async.h"

#include <QTest>
#include <stdexcept>

using namespace kelo::messaging;
using kelo::core::ImMessagePage;

namespace {

// A service whose answers the test releases one by one. Each answer is a page holding one message
// whose sequence number is the number of the request (1 for the first), so a caller can tell which
// request answered it.
struct GatedService {
    struct Request {
        QString conversationId;
        FetchMessagesOptions options;
        std::shared_ptr<Latch> answer = std::make_shared<Latch>();
        bool fail = false;
    };
    QList<std::shared_ptr<Request>> requests;

    CatchUpFetches::Fetch fetch()
    {
        return [this](QString conversationId, FetchMessagesOptions options) {
            auto request = std::make_shared<Request>();
            request->conversationId = conversationId;
            request->options = options;
            requests.append(request);
            return answer(request, int(requests.size()));
        };
    }

    static QCoro::Task<ImMessagePage> answer(std::shared_ptr<Request> request, int number)
    {
        co_await Latch::wait(request->answer);
        if (request->fail) {
            throw std::runtime_error("offline");
        }
        kelo::core::ImMessage message;
        message.messageId = QStringLiteral("m%1").arg(number);
        message.conversationId = request->conversationId;
        message.conversationSeq = number;
        ImMessagePage page;
        page.items = {message};
        co_return page;
    }

    int countFor(const QString &conversationId) const
    {
        return int(std::count_if(requests.cbegin(), requests.cend(),
            [&](const auto &request) { return request->conversationId == conversationId; }));
    }
};

FetchMessagesOptions after(double seq)
{
    FetchMessagesOptions options;
    options.afterSeq = seq;
    options.limit = 100;
    return options;
}

// A started fetch whose outcome the test reads once it settled.
struct Call {
    std::optional<double> answeredBy; // the request number that answered it
    bool failed = false;
    bool settled = false;

    static QCoro::Task<> track(std::shared_ptr<Call> call, QCoro::Task<ImMessagePage> fetch)
    {
        try {
            const ImMessagePage page = co_await std::move(fetch);
            call->answeredBy = page.items.value(0).conversationSeq;
        } catch (...) {
            call->failed = true;
        }
        call->settled = true;
    }
};

std::shared_ptr<Call> start(CatchUpFetches &fetches, const QString &conversationId, FetchMessagesOptions options)
{
    auto call = std::make_shared<Call>();
    kelo::startDetached(Call::track(call, fetches.fetch(conversationId, options)), [](std::exception_ptr) {});
    return call;
}

} // namespace

class TestCatchUpFetches : public QObject {
    Q_OBJECT

private slots:
    // A burst of identical fetches while one runs: two requests in all, and every caller after the
    // first gets the answer of the request that started after it asked.
    void aBurstCostsTwoRequests_data()
    {
        QTest::addColumn<int>("burst");
        QTest::newRow("one more") << 1;
        QTest::newRow("ten more") << 10;
    }
    void aBurstCostsTwoRequests()
    {
        QFETCH(int, burst);
        GatedService service;
        CatchUpFetches fetches(service.fetch());
        const auto first = start(fetches, "c1", after(5));
        QList<std::shared_ptr<Call>> later;
        for (int i = 0; i < burst; ++i) {
            later << start(fetches, "c1", after(5));
        }
        QCOMPARE(service.requests.size(), 1);

        service.requests.at(0)->answer->open();
        QVERIFY(first->settled);
        QCOMPARE(first->answeredBy, 1.0);
        QCOMPARE(service.requests.size(), 2); // the shared one went as soon as the first settled
        QCOMPARE(service.requests.at(1)->options.afterSeq, 5.0);
        for (const auto &call : std::as_const(later)) {
            QVERIFY(!call->settled);
        }
        service.requests.at(1)->answer->open();
        for (const auto &call : std::as_const(later)) {
            QCOMPARE(call->answeredBy, 2.0);
        }

        // Idle again: the next fetch goes at once.
        const auto next = start(fetches, "c1", after(6));
        QCOMPARE(service.requests.size(), 3);
        service.requests.at(2)->answer->open();
        QCOMPARE(next->answeredBy, 3.0);
    }

    // Different fetches of one conversation wait their turn, in the order asked; a request that
    // matches one already waiting joins it; other conversations go at once.
    void oneConversationAtATimeOthersInParallel()
    {
        GatedService service;
        CatchUpFetches fetches(service.fetch());
        const auto a = start(fetches, "c1", after(5));
        const auto b = start(fetches, "c1", after(7));
        const auto c = start(fetches, "c1", after(5)); // joins nothing running: waits behind b
        const auto d = start(fetches, "c1", after(7)); // joins b
        const auto other = start(fetches, "c2", after(5));
        QCOMPARE(service.countFor("c1"), 1);
        QCOMPARE(service.countFor("c2"), 1);

        service.requests.at(0)->answer->open(); // c1 after 5
        QCOMPARE(a->answeredBy, 1.0);
        QCOMPARE(service.requests.size(), 3);
        QCOMPARE(service.requests.at(2)->options.afterSeq, 7.0);
        service.requests.at(2)->answer->open();
        QCOMPARE(b->answeredBy, 3.0);
        QCOMPARE(d->answeredBy, 3.0);
        QCOMPARE(service.requests.size(), 4);
        QCOMPARE(service.requests.at(3)->options.afterSeq, 5.0);
        service.requests.at(3)->answer->open();
        QCOMPARE(c->answeredBy, 4.0);

        QVERIFY(!other->settled);
        service.requests.at(1)->answer->open();
        QCOMPARE(other->answeredBy, 2.0);
        QCOMPARE(service.countFor("c1"), 3);
    }

    // A failed fetch fails its own callers only; the one waiting behind it still goes.
    void aFailureReachesItsOwnCallersOnly()
    {
        GatedService service;
        CatchUpFetches fetches(service.fetch());
        const auto first = start(fetches, "c1", after(5));
        const auto alsoFirst = start(fetches, "c1", after(5)); // waits: shares the second request
        service.requests.at(0)->fail = true;
        service.requests.at(0)->answer->open();
        QVERIFY(first->failed);
        QVERIFY(!alsoFirst->settled);
        QCOMPARE(service.requests.size(), 2);
        service.requests.at(1)->answer->open();
        QCOMPARE(alsoFirst->answeredBy, 2.0);
        QVERIFY(!alsoFirst->failed);
    }

    // Destroyed with a fetch on the wire and one waiting its turn: the first settles as it will, the
    // waiting one fails without a request (the client it would use may be going away too).
    void destroyedWithFetchesOnTheirWay()
    {
        GatedService service;
        auto fetches = std::make_unique<CatchUpFetches>(service.fetch());
        const auto first = start(*fetches, "c1", after(5));
        const auto second = start(*fetches, "c1", after(5));
        fetches.reset();
        service.requests.at(0)->answer->open();
        QCOMPARE(first->answeredBy, 1.0);
        QVERIFY(second->failed);
        QCOMPARE(service.requests.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCatchUpFetches)
#include "tst_catch_up_fetches.moc"
