// The message menu's placement and anchors, the text composer's rules (Enter to send, the field's
// height, when sending is allowed), card links and the waiting island's invite code.
#include "chat/screen/ChatIslandServices.h"
#include "chat/screen/ChatScreenRules.h"
#include "chat/screen/ComposerRules.h"
#include "chat/screen/MenuPlacement.h"
#include "chat/screen/MessageActions.h"
#include "messaging/Latch.h"

#include <QDateTime>
#include <QTest>
#include <limits>
#include <stdexcept>

using namespace kelo::chat;

// QTest data columns hold their values in QVariant, so each custom column type must be declared as
// a metatype, and std::optional<AnchorRect> needs its own declaration apart from AnchorRect.
Q_DECLARE_METATYPE(kelo::chat::AnchorRect)
Q_DECLARE_METATYPE(kelo::chat::MenuPlacementOptions)
Q_DECLARE_METATYPE(std::optional<kelo::chat::AnchorRect>)

namespace {
// These are non-finite inputs, used to check that the anchor functions reject NaN and infinite
// coordinates instead of building a rectangle from them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

// Each private slot is a test that QTest runs once per row of its matching _data slot. The rules
// under test are free functions, except in the last test, which drives ChatInviteCode through
// ChatIslandServices with a fake pair-status lookup.
class TestChatScreenRules : public QObject {
    Q_OBJECT

private slots:
    // The expected values follow from an anchor written as {x, y, width, height}. The menu is
    // centred on the bubble and goes above it when it fits under the safe top, otherwise below,
    // and it is clamped to the side margins. pointerX is the bubble's centre measured from the
    // menu's left edge, kept at least 20 from either end. The default rows work out to a gap of 8
    // and margins of 12.
    void menuPosition_data()
    {
        QTest::addColumn<AnchorRect>("anchor");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<MenuPlacementOptions>("options");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<QString>("placement");
        QTest::addColumn<double>("pointerX");
        // The menu is 200 x 50 in every row.
        const QSizeF window(400, 800);
        // The centre x is 100 + 200/2 = 200, so left = 200 - 100 = 100. Top = 300 - 8 - 50 = 242,
        // and the pointer sits at 200 - 100 = 100.
        QTest::newRow("room above: centred over the bubble")
            << AnchorRect {100, 300, 200, 60} << window << MenuPlacementOptions {} << 100.0 << 242.0 << "above"
            << 100.0;
        // Placing it above would give 40 - 8 - 50 = -18, past the safe top of 12, so the menu goes
        // under the bubble at 40 + 60 + 8 = 108.
        QTest::newRow("near the top of the window: below the bubble")
            << AnchorRect {100, 40, 200, 60} << window << MenuPlacementOptions {} << 100.0 << 108.0 << "below" << 100.0;
        // Here 70 - 8 - 50 = 12 lands exactly on the safe top, and a tie still counts as fitting
        // above.
        QTest::newRow("exactly fits above the safe top")
            << AnchorRect {100, 70, 200, 60} << window << MenuPlacementOptions {} << 100.0 << 12.0 << "above" << 100.0;
        // Here 69 - 8 - 50 = 11 is one short, so the menu flips below, at 69 + 60 + 8 = 137.
        QTest::newRow("one point short of fitting above")
            << AnchorRect {100, 69, 200, 60} << window << MenuPlacementOptions {} << 100.0 << 137.0 << "below" << 100.0;
        // The centred left would be 20 - 100 = -80, which is clamped to the margin of 12. The
        // pointer would then be 20 - 12 = 8, which is raised to its minimum of 20.
        QTest::newRow("bubble at the left edge: pointer stays 20 from the menu's end")
            << AnchorRect {0, 300, 40, 40} << window << MenuPlacementOptions {} << 12.0 << 242.0 << "above" << 20.0;
        // The centre 385 gives left 285, clamped to 400 - 12 - 200 = 188. The pointer 385 - 188 =
        // 197 is capped at 200 - 20 = 180.
        QTest::newRow("bubble at the right edge: pointer stays 20 from the other end")
            << AnchorRect {370, 300, 30, 40} << window << MenuPlacementOptions {} << 188.0 << 242.0 << "above" << 180.0;
        // Neither side fits: above gives 10 - 8 - 50 = -48, and below gives 10 + 790 + 8 = 808.
        // The menu goes below and is pulled back to 800 - 50 - 12 = 738.
        QTest::newRow("a bubble taller than the window: below, held inside the bottom margin")
            << AnchorRect {50, 10, 300, 790} << window << MenuPlacementOptions {} << 100.0 << 738.0 << "below" << 100.0;
        // The right clamp, 150 - 12 - 200 = -62, conflicts with the left margin of 12, and the
        // left margin wins. The pointer is then 75 - 12 = 63.
        QTest::newRow("window narrower than the menu: the left margin wins")
            << AnchorRect {50, 300, 50, 40} << QSizeF(150, 800) << MenuPlacementOptions {} << 12.0 << 242.0 << "above"
            << 63.0;
        // A safeLeft above the default margin takes its place: left -80 becomes 40, and the
        // pointer 20 - 40 = -20 is raised to 20.
        MenuPlacementOptions wideLeft;
        wideLeft.safeLeft = 40;
        QTest::newRow("a wider safe left")
            << AnchorRect {0, 300, 40, 40} << window << wideLeft << 40.0 << 242.0 << "above" << 20.0;
        // A safeRight of 2 is below the side margin of 12, so the right clamp stays at 188,
        // exactly as in the default right-edge row.
        MenuPlacementOptions thinRight;
        thinRight.safeRight = 2;
        QTest::newRow("a safe right below the side margin counts as the margin")
            << AnchorRect {370, 300, 30, 40} << window << thinRight << 188.0 << 242.0 << "above" << 180.0;
        // With gap 30 and safeTop 0, 80 - 30 - 50 = 0 exactly reaches the top, so the menu still
        // goes above.
        MenuPlacementOptions bigGap;
        bigGap.gap = 30;
        bigGap.safeTop = 0;
        QTest::newRow("custom gap and safe top")
            << AnchorRect {100, 80, 200, 60} << window << bigGap << 100.0 << 0.0 << "above" << 100.0;
    }

    void menuPosition()
    {
        QFETCH(AnchorRect, anchor);
        QFETCH(QSizeF, window);
        QFETCH(MenuPlacementOptions, options);
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(QString, placement);
        QFETCH(double, pointerX);
        const MenuPosition position = computeMessageActionMenuPosition(anchor, QSizeF(200, 50), window, options);
        QCOMPARE(position.left, left);
        QCOMPARE(position.top, top);
        QCOMPARE(position.placement, placement);
        QCOMPARE(position.pointerX, pointerX);
    }

    void anchorFromTouch_data()
    {
        QTest::addColumn<QList<double>>("numbers"); // pageX, pageY, locationX, locationY, width, height
        QTest::addColumn<std::optional<AnchorRect>>("expected");
        // The anchor's origin is the press point in the window minus the press point inside the
        // bubble: 130 - 30 = 100 and 420 - 20 = 400. Width and height pass through unchanged.
        QTest::newRow("the bubble's window position from the press")
            << QList<double> {130, 420, 30, 20, 180, 48} << std::optional<AnchorRect>(AnchorRect {100, 400, 180, 48});
        // A NaN or infinite input, or a zero or negative width or height, yields no anchor rather
        // than a rectangle.
        QTest::newRow("not a number") << QList<double> {kNaN, 420, 30, 20, 180, 48} << std::optional<AnchorRect>();
        QTest::newRow("infinite location")
            << QList<double> {130, 420, 30, kInf, 180, 48} << std::optional<AnchorRect>();
        QTest::newRow("zero width") << QList<double> {130, 420, 30, 20, 0, 48} << std::optional<AnchorRect>();
        QTest::newRow("negative height") << QList<double> {130, 420, 30, 20, 180, -1} << std::optional<AnchorRect>();
    }

    void anchorFromTouch()
    {
        QFETCH(QList<double>, numbers);
        QFETCH(std::optional<AnchorRect>, expected);
        QCOMPARE(computeVisibleAnchorFromTouch(
                     numbers.at(0), numbers.at(1), numbers.at(2), numbers.at(3), numbers.at(4), numbers.at(5)),
            expected);
    }

    void measuredAnchor_data()
    {
        QTest::addColumn<std::optional<AnchorRect>>("measured");
        QTest::addColumn<std::optional<AnchorRect>>("fallback");
        QTest::addColumn<std::optional<AnchorRect>>("expected");
        const AnchorRect touch {10, 20, 30, 40};
        const AnchorRect measured {11, 21, 31, 41};
        // When a fallback is given it is returned even though a measurement exists. The measured
        // rectangle is used only without a fallback, and then only if it is finite and its size is
        // not zero.
        QTest::newRow("a fallback at hand wins")
            << std::optional(measured) << std::optional(touch) << std::optional(touch);
        QTest::newRow("without one the measurement")
            << std::optional(measured) << std::optional<AnchorRect>() << std::optional(measured);
        QTest::newRow("a measurement without size gives nothing")
            << std::optional(AnchorRect {11, 21, 0, 41}) << std::optional<AnchorRect>() << std::optional<AnchorRect>();
        QTest::newRow("a measurement that is not finite gives nothing")
            << std::optional(AnchorRect {kNaN, 21, 31, 41}) << std::optional<AnchorRect>()
            << std::optional<AnchorRect>();
    }

    void measuredAnchor()
    {
        QFETCH(std::optional<AnchorRect>, measured);
        QFETCH(std::optional<AnchorRect>, fallback);
        QFETCH(std::optional<AnchorRect>, expected);
        QCOMPARE(resolveMeasuredAnchor(measured, fallback), expected);
    }

    void plainEnter_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<bool>("sends");
        // Return and keypad Enter both send. The keypad modifier that comes with Enter does not
        // block sending, unlike Shift, Ctrl, Alt and Meta.
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false
                                      << true;
        QTest::newRow("Shift+Return adds a line")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << false;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false
                                     << false;
        QTest::newRow("Alt+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << false << false;
        QTest::newRow("Meta+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::MetaModifier) << false
                                     << false;
        // The composing flag on its own blocks sending, even with no modifiers.
        QTest::newRow("while an input method composes")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true << false;
        QTest::newRow("another key") << int(Qt::Key_A) << Qt::KeyboardModifiers() << false << false;
    }

    void plainEnter()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, composing);
        QFETCH(bool, sends);
        QCOMPARE(isPlainEnterToSend(key, modifiers, composing), sends);
    }

    void fieldHeight_data()
    {
        // Each step: the field's text ("" or "x") and its measured content height; then the height.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<double>>("contents");
        QTest::addColumn<QList<double>>("heights");
        // The line count is the content height divided by the baseline, rounded. With baseline 20,
        // contents 20, 40 and 60 give 1, 2 and 3 lines, so heights 40, 60 and 80. A content of 120
        // would be 6 lines, but the height stays at 80, and emptying the text returns it to 40.
        QTest::newRow("grows to 60 at two lines and stops at 80") << QStringList {"", "x", "x", "x", "x",
            ""} << QList<double> {20, 20, 40, 60, 120, 20} << QList<double> {40, 40, 60, 80, 80, 40};
        // With text on the first call there is no empty measurement, so the first content, 24,
        // becomes the baseline. Then 44 / 24 ≈ 1.83 rounds to 2 lines, giving height 60.
        QTest::newRow("without an empty start the first content is one line")
            << QStringList {"x", "x"} << QList<double> {24, 44} << QList<double> {40, 60};
        // 18 is below the baseline of 24, so it replaces it and counts as one line. Then 38 / 18 ≈
        // 2.1 rounds to 2 lines.
        QTest::newRow("a smaller content height becomes the new baseline")
            << QStringList {"", "x", "x"} << QList<double> {24, 18, 38} << QList<double> {40, 40, 60};
        // 49 / 20 = 2.45 rounds down to 2 lines (height 60), and 51 / 20 = 2.55 rounds up to 3
        // (height 80).
        QTest::newRow("lines round to the nearest")
            << QStringList {"", "x", "x"} << QList<double> {20, 49, 51} << QList<double> {40, 60, 80};
    }

    void fieldHeight()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<double>, contents);
        QFETCH(QList<double>, heights);
        // The baseline is state the caller keeps. It starts empty, and each result's baseline is
        // fed into the next call, so a row checks a sequence of edits rather than separate calls.
        std::optional<double> baseline;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const ComposerHeight next = nextComposerHeight(texts.at(i), contents.at(i), baseline);
            QCOMPARE(next.height, heights.at(i));
            baseline = next.baseline;
        }
    }

    void canSend_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("images");
        QTest::addColumn<bool>("uploading");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("allowed");
        // Sending needs text that is not only whitespace, or at least one image. It is refused
        // while an image uploads or when the composer is disabled, even with text present.
        QTest::newRow("text") << "hi" << 0 << false << false << true;
        QTest::newRow("only spaces and new lines") << " \n " << 0 << false << false << false;
        QTest::newRow("an image without text") << "" << 1 << false << false << true;
        QTest::newRow("text while an image uploads") << "hi" << 2 << true << false << false;
        QTest::newRow("disabled") << "hi" << 0 << false << true << false;
    }

    void canSend()
    {
        QFETCH(QString, text);
        QFETCH(int, images);
        QFETCH(bool, uploading);
        QFETCH(bool, disabled);
        QFETCH(bool, allowed);
        QCOMPARE(composerCanSend(text, images, uploading, disabled), allowed);
    }

    void copyText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("fallback");
        QTest::addColumn<QVariant>("preview");
        QTest::addColumn<QVariant>("expected");
        // For TEXT the shown text wins over the preview, even when the preview is a shortened form
        // of it.
        QTest::newRow("text: the shown text") << "TEXT" << QVariant("hello") << QVariant("hel…") << QVariant("hello");
        // An empty shown text falls back to the preview.
        QTest::newRow("text: the preview when nothing is shown")
            << "TEXT" << QVariant("") << QVariant("hi") << QVariant("hi");
        // An empty preview counts as nothing, so the result is absent rather than an empty string.
        QTest::newRow("text: nothing at all") << "TEXT" << QVariant() << QVariant("") << QVariant();
        // Images and cards never give text to copy, whatever their shown text or preview hold.
        QTest::newRow("image") << "IMAGE" << QVariant("x") << QVariant("[image]") << QVariant();
        QTest::newRow("card") << "CARD" << QVariant("Ticket") << QVariant("Ticket") << QVariant();
    }

    void copyText()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, fallback);
        QFETCH(QVariant, preview);
        QFETCH(QVariant, expected);
        // An invalid QVariant in the data stands for an absent value. This lambda maps it to
        // nullopt so rows can express std::optional<QString>.
        const auto optional
            = [](const QVariant &v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };
        QCOMPARE(resolveMessageCopyText(type, optional(fallback), optional(preview)), optional(expected));
    }

    void canRecall_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("receivedAt");
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("allowed");
        // receivedAt carries the send time as an ISO string. The test slot parses the same instant
        // and passes the current time as that instant plus ageMs, so each row's age is exact.
        const QString sent = QStringLiteral("2026-12-15T09:00:00.000Z");
        QTest::newRow("my image 30 s old") << "p1"
                                           << "p1"
                                           << "IMAGE"
                                           << "NORMAL" << sent << qint64(30000) << true;
        // At exactly 120000 ms recall is still allowed, so the two-minute limit is inclusive.
        // EDITED counts like NORMAL.
        QTest::newRow("my edited text at exactly 2 minutes") << "p1"
                                                             << "p1"
                                                             << "TEXT"
                                                             << "EDITED" << sent << qint64(120000) << true;
        // 121000 ms is past the limit.
        QTest::newRow("2 minutes and 1 second") << "p1"
                                                << "p1"
                                                << "TEXT"
                                                << "NORMAL" << sent << qint64(121000) << false;
        // Each remaining row breaks exactly one condition and is refused: a different sender, an
        // empty own id, a RECALLED status, a type outside the recallable ones, or a receivedAt
        // that does not parse.
        QTest::newRow("someone else's") << "p2"
                                        << "p1"
                                        << "TEXT"
                                        << "NORMAL" << sent << qint64(1000) << false;
        QTest::newRow("my id unknown") << "p1"
                                       << ""
                                       << "TEXT"
                                       << "NORMAL" << sent << qint64(1000) << false;
        QTest::newRow("already recalled") << "p1"
                                          << "p1"
                                          << "TEXT"
                                          << "RECALLED" << sent << qint64(1000) << false;
        QTest::newRow("a type that cannot be recalled") << "p1"
                                                        << "p1"
                                                        << "SYSTEM_EVENT"
                                                        << "NORMAL" << sent << qint64(1000) << false;
        QTest::newRow("a time that does not parse") << "p1"
                                                    << "p1"
                                                    << "TEXT"
                                                    << "NORMAL"
                                                    << "soon" << qint64(1000) << false;
    }

    void canRecall()
    {
        QFETCH(QString, sender);
        QFETCH(QString, me);
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(QString, receivedAt);
        QFETCH(qint64, ageMs);
        QFETCH(bool, allowed);
        // Parsing the same string as the data rows gives the base instant. The last field is the
        // current time in epoch milliseconds, ageMs after sending.
        const qint64 sentMs
            = QDateTime::fromString(QStringLiteral("2026-12-15T09:00:00.000Z"), Qt::ISODateWithMs).toMSecsSinceEpoch();
        QCOMPARE(canRecallMessage({sender, me, type, status, receivedAt, sentMs + ageMs}), allowed);
    }

    void quoteState_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QString>("state");
        // NORMAL and EDITED can be quoted, and RECALLED keeps its own state. Every other status,
        // including unknown ones and a missing status, is UNAVAILABLE.
        QTest::newRow("normal") << QVariant("NORMAL") << "AVAILABLE";
        QTest::newRow("edited") << QVariant("EDITED") << "AVAILABLE";
        QTest::newRow("recalled") << QVariant("RECALLED") << "RECALLED";
        QTest::newRow("deleted") << QVariant("DELETED") << "UNAVAILABLE";
        QTest::newRow("redacted") << QVariant("REDACTED") << "UNAVAILABLE";
        QTest::newRow("unknown") << QVariant("HIDDEN") << "UNAVAILABLE";
        QTest::newRow("absent") << QVariant() << "UNAVAILABLE";
    }

    void quoteState()
    {
        QFETCH(QVariant, status);
        QFETCH(QString, state);
        QCOMPARE(
            quoteStateForDisplayStatus(status.isValid() ? std::optional<QString>(status.toString()) : std::nullopt),
            state);
    }

    void cardPageHref_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("spaceNo");
        QTest::addColumn<QString>("expected");
        // spaceNo and then conversationId are appended with percent-encoding: the space becomes
        // %20, the & becomes %26, and the slash in c/9 becomes %2F.
        QTest::newRow("both appended in order") << "/zizu"
                                                << "S 1&2"
                                                << "/zizu?spaceNo=S%201%262&conversationId=c%2F9";
        // An existing query is kept, and the new pairs are joined with & instead of ?.
        QTest::newRow("link with a query") << "/missions?tab=daily"
                                           << "S1"
                                           << "/missions?tab=daily&spaceNo=S1&conversationId=c%2F9";
        // An empty spaceNo is left out rather than appended with an empty value.
        QTest::newRow("island unknown") << "/zizu"
                                        << ""
                                        << "/zizu?conversationId=c%2F9";
        // A key the link already has is neither overwritten nor repeated; only the missing one is
        // added.
        QTest::newRow("link names the island") << "/zizu?spaceNo=X"
                                               << "S1"
                                               << "/zizu?spaceNo=X&conversationId=c%2F9";
        QTest::newRow("link names both") << "/zizu?conversationId=a&spaceNo=X"
                                         << "S1"
                                         << "/zizu?conversationId=a&spaceNo=X";
    }

    void cardPageHref()
    {
        QFETCH(QString, href);
        QFETCH(QString, spaceNo);
        QFETCH(QString, expected);
        QCOMPARE(kelo::chat::cardPageHref(href, spaceNo, QStringLiteral("c/9")), expected);
    }

    void waitingInviteCode_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QVariant>("conversation");
        QTest::addColumn<QString>("expected");
        // A code is shown only for a PENDING pair that has an invite code and names either no
        // conversation or the current one, c1.
        QTest::newRow("pending, this chat") << "PENDING" << QVariant("K7QX") << QVariant("c1") << "K7QX";
        QTest::newRow("pending, no chat named") << "PENDING" << QVariant("K7QX") << QVariant() << "K7QX";
        QTest::newRow("pending, another chat") << "PENDING" << QVariant("K7QX") << QVariant("c2") << "";
        QTest::newRow("completed") << "COMPLETED" << QVariant("K7QX") << QVariant("c1") << "";
        QTest::newRow("no code") << "PENDING" << QVariant() << QVariant("c1") << "";
    }

    void waitingInviteCode()
    {
        QFETCH(QString, status);
        QFETCH(QVariant, code);
        QFETCH(QVariant, conversation);
        QFETCH(QString, expected);
        // Each row builds a pair for island S1. It sets inviteCode and conversationId only when
        // the column holds a value, and leaves them empty otherwise.
        kelo::spaces::PairStatus pair;
        pair.status = status;
        pair.spaceNo = QStringLiteral("S1");
        if (code.isValid()) {
            pair.inviteCode = code.toString();
        }
        if (conversation.isValid()) {
            pair.conversationId = conversation.toString();
        }
        QCOMPARE(kelo::chat::waitingInviteCode(pair, QStringLiteral("c1")), expected);
        // With no pair status at all the result is an empty string. This check does not depend on
        // the row but runs in every one.
        QCOMPARE(kelo::chat::waitingInviteCode(std::nullopt, QStringLiteral("c1")), QString());
    }

    // The code is asked for while the island waits; an answer for a conversation left behind is
    // dropped, and a failed request shows no code.
    void inviteCodeFollowsTheChat()
    {
        // Each request's latch is kept here in request order, so the test decides when each answer
        // arrives and in what order.
        QList<std::shared_ptr<kelo::messaging::Latch>> held;
        QStringList asked;
        bool fail = false;
        kelo::chat::ChatIslandServices::Options options;
        // The fake lookup records which conversation it was asked for, then suspends until the
        // test opens that request's latch.
        options.pairStatus = [&](QString conversationId) -> QCoro::Task<std::optional<kelo::spaces::PairStatus>> {
            asked << conversationId;
            auto latch = std::make_shared<kelo::messaging::Latch>();
            held << latch;
            // fail is read when the request starts, not when it resumes, so flipping it later
            // affects only requests made afterwards.
            const bool failing = fail;
            co_await kelo::messaging::Latch::wait(latch);
            if (failing) {
                throw std::runtime_error("pair status failed");
            }
            // The code embeds the conversation id, so the shown code tells which request's answer
            // was taken. The remaining fields are left empty.
            co_return kelo::spaces::PairStatus {
                QStringLiteral("PENDING"), QStringLiteral("S1"), QStringLiteral("CODE-") + conversationId, {}, {}, {}};
        };
        kelo::chat::ChatIslandServices services(options);
        kelo::chat::ChatInviteCode invite;
        invite.setServices(&services);
        invite.setConversationId(QStringLiteral("c1"));
        // Setting the conversation alone asks for nothing.
        QVERIFY(asked.isEmpty()); // not waiting: nothing asked
        // Turning waiting on sends the request at once, before any event loop runs, which the next
        // comparison relies on.
        invite.setWaiting(true);
        QCOMPARE(asked, QStringList({"c1"}));
        // While waiting, a new conversation starts a new request without waiting for c1's to
        // finish.
        invite.setConversationId(QStringLiteral("c2"));
        QCOMPARE(asked, QStringList({"c1", "c2"}));
        // c2 is answered first. QTRY_COMPARE spins the event loop until the resumed lookup's
        // result reaches the invite.
        held.at(1)->open();
        QTRY_COMPARE(invite.code(), QStringLiteral("CODE-c2"));
        held.at(0)->open(); // c1's late answer
        // This gives the event loop time, so the stale c1 answer would show if it had been
        // applied. The code must still be c2's.
        QTest::qWait(20);
        QCOMPARE(invite.code(), QStringLiteral("CODE-c2"));

        // Leaving the waiting state clears the code immediately.
        invite.setWaiting(false);
        QCOMPARE(invite.code(), QString());
        fail = true;
        // Waiting again sends a fresh request, which captured fail as true. Opening its latch
        // makes the lookup throw, and the code stays empty.
        invite.setWaiting(true);
        held.last()->open();
        QTest::qWait(20);
        QCOMPARE(invite.code(), QString());
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TestChatScreenRules)
#include "tst_chat_screen_rules.moc"
