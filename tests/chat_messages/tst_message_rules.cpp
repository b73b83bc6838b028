// The pure rules of the message bubbles.
#include "chat/messages/MessageRules.h"

#include <QTest>

using namespace kelo::chat;

using OptDouble = std::optional<double>;
// Registers std::optional<double> with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(OptDouble)

class TestMessageRules : public QObject {
    Q_OBJECT

private slots:
    // Going by the rows, a picture is fitted into a 200 by 280 box, scaled up as well as down,
    // with each side raised to at least 72 and rounded half up. A missing, zero, negative, NaN or
    // infinite side gives a 160 square. For example, 4032x3024 scales by 200/4032 to 200x150, and
    // 400x301 scales by 0.5 to 200x150.5, which rounds to 151.
    void bubbleSize_data()
    {
        QTest::addColumn<OptDouble>("width");
        QTest::addColumn<OptDouble>("height");
        QTest::addColumn<int>("expectedWidth");
        QTest::addColumn<int>("expectedHeight");
        QTest::newRow("small square is scaled up") << OptDouble(100) << OptDouble(100) << 200 << 200;
        QTest::newRow("very wide: height raised to the minimum") << OptDouble(4000) << OptDouble(100) << 200 << 72;
        QTest::newRow("very tall: width raised to the minimum") << OptDouble(100) << OptDouble(4000) << 72 << 280;
        QTest::newRow("tall picture touches the height") << OptDouble(1000) << OptDouble(2000) << 140 << 280;
        QTest::newRow("exact box") << OptDouble(200) << OptDouble(280) << 200 << 280;
        QTest::newRow("landscape photo") << OptDouble(4032) << OptDouble(3024) << 200 << 150;
        QTest::newRow("rounding half up") << OptDouble(400) << OptDouble(301) << 200 << 151;
        QTest::newRow("missing width") << OptDouble() << OptDouble(100) << 160 << 160;
        QTest::newRow("missing height") << OptDouble(100) << OptDouble() << 160 << 160;
        QTest::newRow("zero width") << OptDouble(0) << OptDouble(100) << 160 << 160;
        QTest::newRow("negative height") << OptDouble(100) << OptDouble(-5) << 160 << 160;
        QTest::newRow("not a number") << OptDouble(qQNaN()) << OptDouble(100) << 160 << 160;
        QTest::newRow("infinite") << OptDouble(qInf()) << OptDouble(100) << 160 << 160;
    }
    void bubbleSize()
    {
        QFETCH(OptDouble, width);
        QFETCH(OptDouble, height);
        QFETCH(int, expectedWidth);
        QFETCH(int, expectedHeight);
        const BubbleSize size = computeBubbleSize(width, height);
        QCOMPARE(size.width, expectedWidth);
        QCOMPARE(size.height, expectedHeight);
    }

    // Only exact upper-case statuses are recognised: NORMAL and EDITED map to AVAILABLE, RECALLED
    // stays RECALLED, and anything else, lower case and empty included, maps to UNAVAILABLE.
    void quoteStateFromStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("normal") << "NORMAL"
                                << "AVAILABLE";
        QTest::newRow("edited") << "EDITED"
                                << "AVAILABLE";
        QTest::newRow("recalled") << "RECALLED"
                                  << "RECALLED";
        QTest::newRow("deleted") << "DELETED"
                                 << "UNAVAILABLE";
        QTest::newRow("redacted") << "REDACTED"
                                  << "UNAVAILABLE";
        QTest::newRow("unknown") << "ARCHIVED"
                                 << "UNAVAILABLE";
        QTest::newRow("lower case is unknown") << "normal"
                                               << "UNAVAILABLE";
        QTest::newRow("empty") << ""
                               << "UNAVAILABLE";
    }
    void quoteStateFromStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, expected);
        QCOMPARE(quoteStateFromDisplayStatus(status), expected);
    }

    // Precedence in the rows: a RECALLED or UNAVAILABLE state picks its own message key; otherwise
    // a non-empty preview is shown; otherwise the message type picks a placeholder key, and TEXT
    // or no type gives an empty string. A missing or unknown state counts as available.
    void quotePreview_data()
    {
        QTest::addColumn<std::optional<QString>>("state");
        QTest::addColumn<std::optional<QString>>("preview");
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<QString>("expected");
        using S = std::optional<QString>;
        QTest::newRow("recalled wins over preview")
            << S("RECALLED") << S("hello") << S("TEXT") << "[chat.quoteRecalled]";
        QTest::newRow("unavailable") << S("UNAVAILABLE") << S("hello") << S("TEXT") << "[chat.quoteUnavailable]";
        QTest::newRow("available text") << S("AVAILABLE") << S("hello") << S("TEXT") << "hello";
        QTest::newRow("missing state, image, empty preview")
            << S() << S("") << S("IMAGE") << "[chat.quotePreviewImage]";
        QTest::newRow("missing state and preview, voice") << S() << S() << S("VOICE") << "[chat.quotePreviewVoice]";
        QTest::newRow("card without preview") << S("AVAILABLE") << S() << S("CARD") << "[chat.quotePreviewCard]";
        QTest::newRow("preview wins over the type") << S("AVAILABLE") << S("a picture") << S("IMAGE") << "a picture";
        QTest::newRow("unknown state reads as available") << S("GONE") << S("hi") << S("TEXT") << "hi";
        QTest::newRow("text without preview is empty") << S("AVAILABLE") << S("") << S("TEXT") << "";
        QTest::newRow("nothing at all") << S() << S() << S() << "";
    }
    void quotePreview()
    {
        QFETCH(std::optional<QString>, state);
        QFETCH(std::optional<QString>, preview);
        QFETCH(std::optional<QString>, type);
        QFETCH(QString, expected);
        const auto translate = [](const QString &key) { return QLatin1Char('[') + key + QLatin1Char(']'); };
        QCOMPARE(resolveQuotePreview({state, preview, type}, translate), expected);
    }

    // quoteStateOf keeps a state only when it is known and matches exactly: lower-case "available"
    // and nullopt both give nullopt.
    void quoteStateOfKnownStatesOnly()
    {
        QCOMPARE(quoteStateOf(QStringLiteral("RECALLED")), std::optional<QString>(QStringLiteral("RECALLED")));
        QCOMPARE(quoteStateOf(QStringLiteral("available")), std::nullopt);
        QCOMPARE(quoteStateOf(std::nullopt), std::nullopt);
    }

    // Only pure white counts as light, written as #fff, #FFFFFF or a colour name in any case; a
    // colour one step off white, or white with an alpha channel, does not.
    void lightTextColor_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("light");
        QTest::newRow("#fff") << "#fff" << true;
        QTest::newRow("#FFFFFF") << "#FFFFFF" << true;
        QTest::newRow("White") << "White" << true;
        QTest::newRow("ink") << "#15131f" << false;
        QTest::newRow("almost white") << "#fffffe" << false;
        QTest::newRow("white with alpha") << "#ffffffff" << false;
    }
    void lightTextColor()
    {
        QFETCH(QString, color);
        QFETCH(bool, light);
        QCOMPARE(isLightTextColor(color), light);
    }

    // At each "@" the longest label that fits is taken; no word boundary is needed after a
    // mention, and two mentions can follow each other directly. Empty labels never match, and
    // empty text still yields one empty plain segment.
    void mentions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<MentionSegment>>("expected");
        using L = QList<MentionSegment>;
        QTest::newRow("longest label wins")
            << "hi @Amy Lee!" << QStringList {"Amy", "Amy Lee"} << L {{"hi ", false}, {"@Amy Lee", true}, {"!", false}};
        QTest::newRow("shorter label when the longer does not fit")
            << "@Amy Leaves" << QStringList {"Amy Lee", "Amy"} << L {{"@Amy", true}, {" Leaves", false}};
        QTest::newRow("no boundary needed after a mention")
            << "@Rovaok" << QStringList {"Rova"} << L {{"@Rova", true}, {"ok", false}};
        QTest::newRow("unknown name stays plain") << "@Bob hi" << QStringList {"Amy"} << L {{"@Bob hi", false}};
        QTest::newRow("no labels") << "@Amy" << QStringList {} << L {{"@Amy", false}};
        QTest::newRow("empty labels are ignored") << "@x" << QStringList {""} << L {{"@x", false}};
        QTest::newRow("no at-sign") << "hello" << QStringList {"Amy"} << L {{"hello", false}};
        QTest::newRow("empty text") << "" << QStringList {"Amy"} << L {{"", false}};
        QTest::newRow("two mentions back to back")
            << "@Amy@Rova" << QStringList {"Amy", "Rova"} << L {{"@Amy", true}, {"@Rova", true}};
        QTest::newRow("lone at-sign at the end") << "mail @" << QStringList {"Amy"} << L {{"mail @", false}};
    }
    void mentions()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, labels);
        QFETCH(QList<MentionSegment>, expected);
        const QList<MentionSegment> segments = splitMentions(text, labels);
        QCOMPARE(segments.size(), expected.size());
        for (qsizetype i = 0; i < segments.size(); ++i) {
            QCOMPARE(segments[i].text, expected[i].text);
            QCOMPARE(segments[i].mention, expected[i].mention);
        }
    }

    // Durations are in milliseconds. The label rounds the seconds up, so 2.1 s shows 0:03 and 59.2
    // s shows 1:00. The width follows the exact duration, 90 plus 2.1 per second and capped at
    // 216: 30 s gives 153, and 59.2 s gives 214.32, returned as 214. An unknown, zero or negative
    // duration gives 90 and "0:00".
    void voiceWidthAndLabel_data()
    {
        QTest::addColumn<OptDouble>("duration");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("label");
        QTest::newRow("30 s") << OptDouble(30000) << 153 << "0:30";
        QTest::newRow("90 s is capped") << OptDouble(90000) << 216 << "1:30";
        QTest::newRow("60 s") << OptDouble(60000) << 216 << "1:00";
        QTest::newRow("unknown") << OptDouble() << 90 << "0:00";
        QTest::newRow("zero") << OptDouble(0) << 90 << "0:00";
        QTest::newRow("negative") << OptDouble(-100) << 90 << "0:00";
        QTest::newRow("59.2 s rounds up") << OptDouble(59200) << 214 << "1:00";
        QTest::newRow("2.1 s rounds up") << OptDouble(2100) << 94 << "0:03";
        QTest::newRow("61.5 s") << OptDouble(61500) << 216 << "1:02";
        QTest::newRow("over ten minutes") << OptDouble(605000) << 216 << "10:05";
    }
    void voiceWidthAndLabel()
    {
        QFETCH(OptDouble, duration);
        QFETCH(int, width);
        QFETCH(QString, label);
        QCOMPARE(voiceBubbleWidth(duration), width);
        QCOMPARE(formatVoiceDuration(duration), label);
    }

    // Spaces, "/", "?", "=", "&" and each non-ASCII character become a single "_", while letters,
    // digits, "." and "-" stay, so the result holds no path separator.
    void voiceCacheName_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "voice-1.m4a"
                               << "voice-1.m4a";
        QTest::newRow("path separators") << "u/12/a b.m4a"
                                         << "u_12_a_b.m4a";
        QTest::newRow("parent path") << "../../etc/passwd"
                                     << ".._.._etc_passwd";
        QTest::newRow("non-ascii") << "语音.m4a"
                                   << "__.m4a";
        QTest::newRow("query characters") << "a?x=1&y=2"
                                          << "a_x_1_y_2";
    }
    void voiceCacheName()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(voiceCacheFileName(key), expected);
    }

    // The service sends a full timestamp; the ticket shows the local calendar day (TZ is
    // Asia/Shanghai for this test, eight hours ahead of UTC).
    void foundedAt_data()
    {
        // A value that parses as a plain date or as a timestamp is shown as the local calendar day
        // with dots, after trimming. Anything else is shown as given, with its dashes turned into
        // dots. A time of 16:41 UTC is past midnight once eight hours are added, so the day moves
        // on by one; a time given with a +08:00 offset is already local and keeps its day.
        QTest::addColumn<QString>("foundedAt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a date") << "2024-03-05"
                                << "2024.03.05";
        QTest::newRow("a timestamp in UTC") << "2026-12-15T10:41:22.443Z"
                                            << "2026.12.15";
        QTest::newRow("late in UTC is the next local day") << "2026-12-15T16:41:22.443Z"
                                                           << "2026.12.16";
        QTest::newRow("without milliseconds") << "2026-12-15T16:41:22Z"
                                              << "2026.12.16";
        QTest::newRow("with an offset") << "2026-12-15T23:30:00+08:00"
                                        << "2026.12.15";
        QTest::newRow("spaces around") << " 2024-03-05 "
                                       << "2024.03.05";
        QTest::newRow("not a date: shown as given") << "2024-3-5"
                                                    << "2024.3.5";
        QTest::newRow("free text") << "spring"
                                   << "spring";
        QTest::newRow("empty") << ""
                               << "";
    }
    void foundedAt()
    {
        QFETCH(QString, foundedAt);
        QFETCH(QString, shown);
        QCOMPARE(formatFoundedAt(foundedAt), shown);
    }

    void ticketRules()
    {
        QVERIFY(ticketCodeUsed(std::nullopt)); // voided absent: struck through, "used"
        QVERIFY(ticketCodeUsed(true));
        QVERIFY(!ticketCodeUsed(false));
    }

    // Only http and https addresses with a host are accepted, with the scheme matched in any case;
    // file, javascript, host-less and relative addresses, and the empty string, are refused.
    void remoteMediaUrls_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://cdn.example.com/a.jpg" << true;
        QTest::newRow("http") << "http://127.0.0.1:8787/u/a.jpg" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://cdn.example.com/a.jpg" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "https:///a.jpg" << false;
        QTest::newRow("relative") << "/u/a.jpg" << false;
        QTest::newRow("empty") << "" << false;
    }
    void remoteMediaUrls()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QCOMPARE(isRemoteMediaUrl(address), accepted);
    }
};

// The rules are tested without any application object.
QTEST_APPLESS_MAIN(TestMessageRules)
#include "tst_message_rules.moc"
