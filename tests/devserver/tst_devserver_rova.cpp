// Rova's rules: when it is addressed in a group, and which kind of answer a message gets.
#include "devserver/AgentRova.h"

#include <QTest>

using kelo::devserver::AgentRova;

class TstDevServerRova : public QObject {
    Q_OBJECT

private slots:
    // Rows for isAddressed: the message text, the agent's current name and the expected verdict. A
    // trailing ASCII or full-width question mark, the agent's name in another letter case, a
    // renamed agent's new name and the row with the Chinese nickname all count as addressing the
    // agent; a plain remark that names nobody does not.
    void addressed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("agentName");
        QTest::addColumn<bool>("addressed");
        QTest::newRow("question") << "what now?"
                                  << "Rova" << true;
        QTest::newRow("full-width question mark") << "吃什么？"
                                                  << "Rova" << true;
        QTest::newRow("named, other case") << "hey ROVA look"
                                           << "Rova" << true;
        QTest::newRow("renamed agent") << "Octo, sing"
                                       << "Octo" << true;
        QTest::newRow("Chinese nickname") << "小章鱼在吗"
                                          << "Rova" << true;
        QTest::newRow("plain chat") << "see you tomorrow"
                                    << "Octo" << false;
    }
    // Each row is one call of the static isAddressed with nothing else set up, so the verdict
    // depends only on these two strings.
    void addressed()
    {
        QFETCH(QString, text);
        QFETCH(QString, agentName);
        QFETCH(bool, addressed);
        QCOMPARE(AgentRova::isAddressed(text, agentName), addressed);
    }

    // Rows for replyFor: message type, message text and a piece the reply must contain. TEXT rows
    // pick the reply by what the text asks for (Markdown table, numbered list, code fence,
    // reminder, greeting, question); IMAGE and VOICE rows carry empty text; text that matches none
    // of these comes back in double quotes.
    void replies_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("contains");
        QTest::newRow("table in Markdown") << "TEXT"
                                           << "make a table of plans"
                                           << "| --- | --- |";
        QTest::newRow("list in Markdown") << "TEXT"
                                          << "give me a list"
                                          << "1. ";
        QTest::newRow("code block") << "TEXT"
                                    << "show me some code"
                                    << "```";
        QTest::newRow("reminder") << "TEXT"
                                  << "remind me to call mum"
                                  << "remind you to call mum";
        QTest::newRow("greeting names the sender") << "TEXT"
                                                   << "hello there"
                                                   << "Hi Ann!";
        QTest::newRow("question") << "TEXT"
                                  << "is it sunny?"
                                  << "Good question, Ann";
        QTest::newRow("image") << "IMAGE"
                               << ""
                               << "picture";
        QTest::newRow("voice") << "VOICE"
                               << ""
                               << "voice message";
        QTest::newRow("anything else echoes") << "TEXT"
                                              << "the tide is high"
                                              << "\"the tide is high\"";
    }
    void replies()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QString, contains);
        // The agent name and sender name are fixed here, so the greeting and question rows expect
        // the sender name Ann inside the reply.
        const QString reply = AgentRova::replyFor(type, text, "Rova", "Ann");
        // On failure the whole reply is printed as the message.
        QVERIFY2(reply.contains(contains), qPrintable(reply));
    }
};

QTEST_GUILESS_MAIN(TstDevServerRova)
#include "tst_devserver_rova.moc"
