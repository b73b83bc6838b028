// The field edit sheet's limits (counted as the kit's name field counts) and the report text.
#include "chat/manage/ManageRules.h"
#include "chat/ui/KitRules.h"

#include <QTest>

using namespace kelo;
using namespace kelo::chat;

class TestManageRules : public QObject {
    Q_OBJECT

private slots:
    // Rows cover the limit boundary for a 20-long group name and an 8-long nickname, plus
    // trimming, unchanged values, empty input and the busy flag. Going by the rows, canSave is
    // true only when the trimmed value is non-empty, within the limit, differs from the trimmed
    // initial value and no save is running.
    void fieldLimits_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("tooLong");
        QTest::addColumn<bool>("canSave");
        const QString twenty(20, QLatin1Char('a'));
        QTest::newRow("group name of 20") << twenty << "Old" << 20 << false << 20 << false << true;
        QTest::newRow("group name of 21") << twenty + "b"
                                          << "Old" << 20 << false << 21 << true << false;
        // Length is counted after trimming: 2 + 20 + 3 characters count as 20, so this row sits
        // exactly on the limit and can still be saved.
        QTest::newRow("20 with trailing spaces") << "  " + twenty + "   "
                                                 << "Old" << 20 << false << 20 << false << true;
        QTest::newRow("unchanged") << "Our place"
                                   << "Our place" << 20 << false << 9 << false << false;
        // The initial value is trimmed as well, so " Our place " against "Our place  " counts as
        // no change and cannot be saved.
        QTest::newRow("unchanged but for spaces") << " Our place "
                                                  << "Our place  " << 20 << false << 9 << false << false;
        QTest::newRow("empty") << ""
                               << "Old" << 20 << false << 0 << false << false;
        QTest::newRow("only spaces") << "   "
                                     << "Old" << 20 << false << 0 << false << false;
        // A running save blocks saving even for a changed value of length 3 that is well within
        // the limit.
        QTest::newRow("while saving") << "New"
                                      << "Old" << 20 << true << 3 << false << false;
        // The initial value is empty here, so any non-empty nickname within the limit counts as a
        // change.
        QTest::newRow("nickname of 8") << "Annabell"
                                       << "" << 8 << false << 8 << false << true;
        QTest::newRow("nickname of 9") << "Annabelle"
                                       << "" << 8 << false << 9 << true << false;
        // Each of these characters is a single UTF-16 unit and counts once: 8 against a limit of 8
        // is allowed.
        QTest::newRow("8 Chinese characters") << "小章鱼小章鱼小章"
                                              << "安" << 8 << false << 8 << false << true;
        // Characters outside the basic plane count twice, as in the kit's counter and the service.
        QTest::newRow("4 emoji in a nickname") << "🐙🐙🐙🐙"
                                               << "" << 8 << false << 8 << false << true;
        // Five emoji at two units each give 10, which is over the limit of 8.
        QTest::newRow("5 emoji in a nickname") << "🐙🐙🐙🐙🐙"
                                               << "" << 8 << false << 10 << true << false;
    }
    // Each state field is compared on its own line, so a failure names the field that differs.
    void fieldLimits()
    {
        QFETCH(QString, value);
        QFETCH(QString, initial);
        QFETCH(int, maxLength);
        QFETCH(bool, busy);
        QFETCH(int, length);
        QFETCH(bool, tooLong);
        QFETCH(bool, canSave);
        const FieldEditState state = fieldEditState(value, initial, maxLength, busy);
        QCOMPARE(state.length, length);
        QCOMPARE(state.tooLong, tooLong);
        QCOMPARE(state.canSave, canSave);
        // The same count as the kit's name field shows under the field.
        QCOMPARE(ui::lengthCounter(value.trimmed(), maxLength).over, tooLong);
    }

    // The expected text has four lines: the tag in brackets, spaceNo, the conversation id that the
    // test slot always passes as G1, and the member as number then name in parentheses. Any absent
    // value prints as "-", and the second row shows the participant id standing in for a missing
    // personNo.
    void reportText_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("spaceNo"); // "" = unknown
        QTest::addColumn<QStringList>("partner"); // participantId, personNo, displayName ("" = absent); empty: none
        QTest::addColumn<QString>("expected");
        QTest::newRow("report with person number")
            << "REPORT"
            << "S1" << QStringList {"p2", "P-77", "Ben"}
            << "[REPORT] island member\nspaceNo: S1\nconversationId: G1\nmember: P-77 (Ben)";
        QTest::newRow("block, participant id only")
            << "BLOCK"
            << "S1" << QStringList {"p2", "", ""}
            << "[BLOCK] island member\nspaceNo: S1\nconversationId: G1\nmember: "
               "p2 (-)";
        QTest::newRow("nothing known") << "REPORT"
                                       << "" << QStringList {}
                                       << "[REPORT] island member\nspaceNo: -\nconversationId: G1\nmember: - (-)";
    }
    void reportText()
    {
        QFETCH(QString, tag);
        QFETCH(QString, spaceNo);
        QFETCH(QStringList, partner);
        QFETCH(QString, expected);
        // An empty partner list leaves member as nullopt, which the report prints as "- (-)".
        std::optional<core::ImParticipantItem> member;
        if (!partner.isEmpty()) {
            member = core::ImParticipantItem {};
            member->participantId = partner.at(0);
            // participantType is the same for every row; the rows vary only the id, number and
            // name.
            member->participantType = QStringLiteral("USER");
            // An empty string in the list leaves the optional field unset rather than set to an
            // empty string.
            if (!partner.at(1).isEmpty())
                member->personNo = partner.at(1);
            if (!partner.at(2).isEmpty())
                member->displayName = partner.at(2);
        }
        // An empty spaceNo column is passed as nullopt, which the report prints as "-".
        QCOMPARE(islandReportText(tag, spaceNo.isEmpty() ? std::nullopt : std::optional<QString>(spaceNo),
                     QStringLiteral("G1"), member),
            expected);
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestManageRules)
#include "tst_manage_rules.moc"
