/*
 * Tests the invitation helpers: building invite URLs from link settings, choosing between a share
 * sheet and the clipboard, the WeChat payload, and reading an invite code from pasted text or cell
 * input. Sharing goes through ShareFacilities, whose callbacks here are fakes that record their
 * arguments or throw Refused, so each row decides which facilities exist and whether they succeed.
 * The remaining checks call pure functions with table-driven input and compare the results.
 */
#include "core/invite/Invitations.h"

#include <QtTest>
#include <stdexcept>

using namespace kelo::core;

namespace {

// Thrown by the fake facilities when a row asks for the sheet to be closed or the clipboard write
// to be refused.
struct Refused : std::runtime_error {
    Refused()
        : std::runtime_error("refused")
    {
    }
};

} // namespace

class TstInvitations : public QObject {
    Q_OBJECT

private slots:
    // Rows pass host, path prefix and overseas flag as settings. The URL is host, then prefix,
    // then an ov segment when overseas, then the code encoded as a URI component. Blanks and
    // slashes around the prefix and a trailing slash on the host are trimmed, so each join has
    // exactly one slash.
    void inviteUrl_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("overseas");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("url");

        const QString host = QStringLiteral("https://kelo.example");
        QTest::newRow("cn") << host << "/invite" << false << "AB12"
                            << "https://kelo.example/invite/AB12";
        QTest::newRow("overseas") << host << "/invite" << true << "AB12"
                                  << "https://kelo.example/invite/ov/AB12";
        // Blank, slash and the query marks ? = # & are percent-encoded, while - _ . ! ~ * ' ( )
        // stay as they are.
        QTest::newRow("blank and slash encoded") << host << "/invite" << false << "A B/1"
                                                 << "https://kelo.example/invite/A%20B%2F1";
        QTest::newRow("query characters encoded") << host << "/invite" << false << "A?b=1#c&"
                                                  << "https://kelo.example/invite/A%3Fb%3D1%23c%26";
        QTest::newRow("URI component marks kept") << host << "/invite" << false << "a-_.!~*'()"
                                                  << "https://kelo.example/invite/a-_.!~*'()";
        QTest::newRow("prefix trimmed of blanks and slashes") << host << "  //invite//  " << false << "AB12"
                                                              << "https://kelo.example/invite/AB12";
        // A prefix of only a slash trims to nothing and adds no segment.
        QTest::newRow("bare slash prefix adds nothing") << host << "/" << false << "AB12"
                                                        << "https://kelo.example/AB12";
        QTest::newRow("empty prefix, overseas") << host << "" << true << "AB12"
                                                << "https://kelo.example/ov/AB12";
        QTest::newRow("host with a trailing slash") << "https://kelo.example/"
                                                    << "/invite" << false << "AB12"
                                                    << "https://kelo.example/invite/AB12";
    }

    void inviteUrl()
    {
        QFETCH(QString, host);
        QFETCH(QString, prefix);
        QFETCH(bool, overseas);
        QFETCH(QString, code);
        QFETCH(QString, url);
        QCOMPARE(buildInviteUrl(code, {host, prefix, overseas}), url);
    }

    // The one-argument overload takes its settings from the build. Only the result's shape is
    // checked: an absolute URL with scheme and host whose path ends in the code.
    void buildSettingsGiveAnAbsoluteLink()
    {
        const QUrl url(buildInviteUrl(QStringLiteral("AB12")));
        QVERIFY2(url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty(), qPrintable(url.toString()));
        QVERIFY(url.path().endsWith(QLatin1String("/AB12")));
    }

    // outcome is the name of the ShareOutcome and analytics its analytics value.
    void shareOutcomes_data()
    {
        QTest::addColumn<int>("sheet"); // 0 none, 1 completes, 2 closed by the person
        QTest::addColumn<int>("clipboard"); // 0 none, 1 writes, 2 refused
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("analytics");
        QTest::addColumn<QString>("copied"); // what reached the clipboard

        const QString both = QStringLiteral("Join me (code: AB12) https://k.example/invite/AB12");
        // A present sheet is always tried. When it throws, the result is dismissed with no
        // fallback to the clipboard, so clip stays empty.
        QTest::newRow("sheet completes") << 1 << 1 << "shared"
                                         << "success"
                                         << "";
        QTest::newRow("sheet closed") << 2 << 1 << "dismissed"
                                      << "cancel"
                                      << "";
        // Without a sheet, the clipboard receives the text and URL joined by one space.
        QTest::newRow("no sheet: clipboard") << 0 << 1 << "copied"
                                             << "success" << both;
        // A refused clipboard and the absence of both facilities each give fail.
        QTest::newRow("no sheet, clipboard refused") << 0 << 2 << "fail"
                                                     << "fail"
                                                     << "";
        QTest::newRow("neither facility") << 0 << 0 << "fail"
                                          << "fail"
                                          << "";
    }

    void shareOutcomes()
    {
        QFETCH(int, sheet);
        QFETCH(int, clipboard);
        QFETCH(QString, outcome);
        QFETCH(QString, analytics);
        QFETCH(QString, copied);

        QString clip;
        QStringList sheetArgs;
        ShareFacilities facilities;
        if (sheet != 0) {
            // Records both arguments before any throw, so the closed-sheet row can still check
            // what was offered.
            facilities.shareSheet = [&sheetArgs, sheet](const QString &text, const QString &url) {
                sheetArgs = {text, url};
                if (sheet == 2) {
                    throw Refused();
                }
            };
        }
        if (clipboard != 0) {
            facilities.writeClipboard = [&clip, clipboard](const QString &text) {
                if (clipboard == 2) {
                    throw Refused();
                }
                clip = text;
            };
        }
        const ShareOutcome result = shareInvite(
            facilities, QStringLiteral("Join me (code: AB12)"), QStringLiteral("https://k.example/invite/AB12"));
        QCOMPARE(shareOutcomeName(result), outcome);
        QCOMPARE(shareOutcomeAnalyticsValue(result), analytics);
        QCOMPARE(clip, copied);
        if (sheet != 0) {
            // The sheet receives text and URL as two arguments, unlike the single joined clipboard
            // string.
            QCOMPARE(sheetArgs,
                QStringList({QStringLiteral("Join me (code: AB12)"), QStringLiteral("https://k.example/invite/AB12")}));
        }
    }

    // The thumbnail URL is built from the link host without doubling its trailing slash. WeChat
    // results ok and cancel map to outcomes, and fail maps to none. In this test run,
    // readClipboardInviteCode finds no code.
    void wechat()
    {
        const WechatSharePayload p = buildWechatSharePayload(QStringLiteral("msg"), QStringLiteral("https://k/i/AB12"),
            {QStringLiteral("https://k.example/"), QStringLiteral("/invite"), false});
        QCOMPARE(p.title, QStringLiteral("Kelo"));
        QCOMPARE(p.description, QStringLiteral("msg"));
        QCOMPARE(p.url, QStringLiteral("https://k/i/AB12"));
        QCOMPARE(p.scene, QStringLiteral("session"));
        QCOMPARE(p.thumbnailUrl, QStringLiteral("https://k.example/app/assets/mascot.png"));
        QCOMPARE(wechatResultToOutcome(QStringLiteral("ok")), std::optional(ShareOutcome::Shared));
        QCOMPARE(wechatResultToOutcome(QStringLiteral("cancel")), std::optional(ShareOutcome::Dismissed));
        QCOMPARE(wechatResultToOutcome(QStringLiteral("fail")), std::nullopt);
        QCOMPARE(readClipboardInviteCode(), std::nullopt);
    }

    void codeParser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code"); // empty: nothing found

        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks") << "   "
                                << "";
        QTest::newRow("bare code") << "AB12"
                                   << "AB12";
        QTest::newRow("bare code in quotes") << "\"AB12\"!"
                                             << "AB12";
        QTest::newRow("bare lower-case word") << "hello"
                                              << "";
        // A bare four-character code must be upper case. The 16-character row passes in mixed case
        // but fails once it contains the look-alike l.
        QTest::newRow("bare lower-case code") << "ab12"
                                              << "";
        QTest::newRow("too short bare") << "AB1"
                                        << "";
        QTest::newRow("bare 16 unambiguous") << "abcdEFGH2345jkmn"
                                             << "abcdEFGH2345jkmn";
        QTest::newRow("16 with a look-alike l") << "abcdEFGH2345jklm"
                                                << "";
        QTest::newRow("message ending after the link") << "Join me on Kelo https://kelo.example/invite/AB12."
                                                       << "AB12";
        QTest::newRow("overseas link") << "https://kelo.example/invite/ov/AB12"
                                       << "AB12";
        QTest::newRow("app invite path") << "https://kelo.example/app/invite/XY7Q?x=1"
                                         << "XY7Q";
        QTest::newRow("relative invite path") << "invite/XY7Q"
                                              << "XY7Q";
        // invite must be a whole path segment, so reinvite yields nothing.
        QTest::newRow("not a path segment") << "reinvite/XY7Q"
                                            << "";
        QTest::newRow("kelo link") << "kelo://invite/XY7Q"
                                   << "XY7Q";
        QTest::newRow("marker and blank") << "kelo-invite: AB12 please"
                                          << "AB12";
        QTest::newRow("marker any case, wrapped") << "KELO-INVITE:(AB12),"
                                                  << "AB12";
        QTest::newRow("query code") << "https://kelo.example/join?code=AB12&x=1"
                                    << "AB12";
        QTest::newRow("query code upper-case key") << "https://kelo.example/join?x=1&CODE=AB12#top"
                                                   << "AB12";
        // Query values are percent-decoded and the angle brackets around the code dropped. A value
        // with a blank, or with an escape that does not decode such as %FF, is rejected.
        QTest::newRow("query code percent-encoded") << "https://k.example/j?code=%3CAB12%3E"
                                                    << "AB12";
        QTest::newRow("query code with a blank is rejected, path wins") << "https://k.example/invite/XY7Q?code=A+B"
                                                                        << "XY7Q";
        QTest::newRow("marker wins over the link") << "kelo-invite:MARK https://k/invite/PATH"
                                                   << "MARK";
        QTest::newRow("undecodable escapes stay") << "https://k.example/j?code=AB%FF12"
                                                  << "";
        // Full-width punctuation around the code in a Chinese message does not stop it being
        // found.
        QTest::newRow("chinese message around the code")
            << QStringLiteral("来 Kelo，和我共享一只小章鱼吧（口令：AB12） https://k.example/invite/AB12") << "AB12";
    }

    void codeParser()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        const std::optional<QString> found = parseDeferredInviteCode(text);
        QCOMPARE(found.value_or(QString()), code);
    }

    // current is the cells' content before the edit. Typed text is upper-cased with separators
    // removed, and a five-character entry over XY7Q stays XY7Q. A pasted link or message replaces
    // the cells with its code, while a pasted code longer than four gives empty cells rather than
    // a cut one. Prose with no code keeps current, and empty text clears the cells.
    void codeCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("cells");

        QTest::newRow("typed lower case folds") << "ab1"
                                                << ""
                                                << "AB1";
        QTest::newRow("separators dropped") << "a-b 1"
                                            << ""
                                            << "AB1";
        QTest::newRow("four characters") << "xy7q"
                                         << "XY7"
                                         << "XY7Q";
        QTest::newRow("a fifth keystroke is ignored") << "XY7QZ"
                                                      << "XY7Q"
                                                      << "XY7Q";
        QTest::newRow("pasted link") << "https://kelo.example/invite/XY7Q."
                                     << ""
                                     << "XY7Q";
        QTest::newRow("pasted message") << "Join me on Kelo (code: XY7Q) https://kelo.example/invite/XY7Q"
                                        << "AB"
                                        << "XY7Q";
        QTest::newRow("pasted longer code is not cut") << "https://kelo.example/invite/AB12CD"
                                                       << ""
                                                       << "";
        QTest::newRow("pasted prose keeps the cells") << "hello there friend"
                                                      << "AB"
                                                      << "AB";
        QTest::newRow("emptied") << ""
                                 << "AB12"
                                 << "";
    }

    void codeCells()
    {
        QFETCH(QString, text);
        QFETCH(QString, current);
        QFETCH(QString, cells);
        QCOMPARE(inviteCodeFromInput(text, current), cells);
    }
};

QTEST_GUILESS_MAIN(TstInvitations)
#include "tst_invitations.moc"
