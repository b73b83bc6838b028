/*
 * Checks the onboarding rule functions against fixed inputs with Qt Test: the step order, when the
 * ticket step allows going on, how many wizard segments are lit, how a timestamp becomes a ticket
 * date, and where the island limit begins. Each slot ending in _data fills a table, and Qt Test
 * runs the slot of the same name without that suffix once per row, reading the row's columns with
 * QFETCH.
 */
#include "features/onboarding/OnboardingRules.h"

#include <QtTest>

using namespace kelo::onboarding;

class TstOnboardingRules : public QObject {
    Q_OBJECT

private slots:
    void nextStep()
    {
        // Only value_intro has a next step here; ticket and reveal both end the sequence with
        // nullopt.
        QCOMPARE(nextOnboardingStep(QStringLiteral("value_intro")), std::optional<QString>(QStringLiteral("ticket")));
        QCOMPARE(nextOnboardingStep(QStringLiteral("ticket")), std::nullopt);
        QCOMPARE(nextOnboardingStep(QStringLiteral("reveal")), std::nullopt);
    }

    void canAdvanceTicket_data()
    {
        QTest::addColumn<QString>("self");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<bool>("can");
        // Each name must be non-blank and at most eight characters, counted on the string as
        // given: "Alex    X" is nine characters because its inner blanks count, while " Alex " is
        // six and passes.
        QTest::newRow("both named") << "Alex"
                                    << "Fishy" << true;
        QTest::newRow("eight each") << "Abcdefgh"
                                    << "12345678" << true;
        QTest::newRow("nine") << "Abcdefghi"
                              << "Fishy" << false;
        QTest::newRow("partner nine") << "Alex"
                                      << "123456789" << false;
        QTest::newRow("blank self") << "   "
                                    << "Fishy" << false;
        QTest::newRow("empty partner") << "Alex"
                                       << "" << false;
        QTest::newRow("blanks counted untrimmed") << "Alex    X"
                                                  << "Fishy" << false;
        QTest::newRow("surrounding blanks within eight") << " Alex "
                                                         << "Fishy" << true;
        QTest::newRow("chinese names") << QStringLiteral("小明") << QStringLiteral("小红") << true;
    }

    void canAdvanceTicket()
    {
        QFETCH(QString, self);
        QFETCH(QString, partner);
        QFETCH(bool, can);
        QCOMPARE(canAdvance(QStringLiteral("ticket"), {self, partner}), can);
        // The value_intro step allows advancing for every row, even rows the ticket step rejects,
        // so the name rules bind only at the ticket step.
        QVERIFY(canAdvance(QStringLiteral("value_intro"), {self, partner}));
    }

    void segments()
    {
        // Unfinished, the lit count is the index plus one (0 gives 1, 1 gives 2); finished, all
        // KELO_WIZARD_SEGMENTS are lit whatever the index.
        QCOMPARE(litSegments(0, false), 1);
        QCOMPARE(litSegments(1, false), 2);
        QCOMPARE(litSegments(1, true), KELO_WIZARD_SEGMENTS);
    }

    void ticketDates_data()
    {
        QTest::addColumn<QString>("establishedAt");
        QTest::addColumn<QString>("shown");
        // Noon local time is sent as UTC, so 2026.03.07 comes back on any machine only if
        // ticketDate shows the stamp in the local zone.
        const QDateTime local(QDate(2026, 3, 7), QTime(12, 0));
        QTest::newRow("ISO with zone") << local.toUTC().toString(Qt::ISODateWithMs) << "2026.03.07";
        QTest::newRow("ISO without ms") << local.toUTC().toString(Qt::ISODate) << "2026.03.07";
        // Empty and unparsable stamps both give the same dashed placeholder, in the shape of a
        // real date.
        QTest::newRow("unknown") << ""
                                 << "----.--.--";
        QTest::newRow("not a date") << "yesterday"
                                    << "----.--.--";
    }

    void ticketDates()
    {
        QFETCH(QString, establishedAt);
        QFETCH(QString, shown);
        QCOMPARE(ticketDate(establishedAt), shown);
    }

    void islandLimit()
    {
        // No count is never at the limit; three and above are.
        QVERIFY(!atIslandLimit(std::nullopt));
        QVERIFY(!atIslandLimit(2));
        QVERIFY(atIslandLimit(3));
        QVERIFY(atIslandLimit(4));
    }
};

QTEST_GUILESS_MAIN(TstOnboardingRules)
#include "tst_onboarding_rules.moc"
