/*
 * Tests InviteShare against a fake clipboard supplied through ShareFacilities. A successful copy
 * returns "copied", puts the translated share message and the invite link on the clipboard, and
 * shows the copied toast. A missing clipboard, a throwing write or a blank code returns "fail" and
 * shows no toast. The file also checks how share outcomes map to analytics outcomes.
 */
#include "chat/ui/InviteShare.h"
#include "chat/ui/ToastStore.h"
#include "core/i18n/I18n.h"

#include <QtTest>
#include <stdexcept>

using namespace kelo;

class TstInviteShare : public QObject {
    Q_OBJECT

private slots:
    void shareCopiesTheMessageAndLinkAndSaysSo()
    {
        i18n::I18n texts(nullptr);
        ui::ToastStore toasts;
        QString clip;
        core::ShareFacilities facilities;
        // The lambda captures clip by reference, so the facilities must not outlive this test's
        // stack frame.
        facilities.writeClipboard = [&clip](const QString &text) { clip = text; };
        ui::InviteShare share(
            {&texts, &toasts, facilities, {QStringLiteral("https://kelo.example"), "/invite", false}});

        QCOMPARE(share.share(QStringLiteral("XY7Q")), QStringLiteral("copied"));
        // The expected text comes from the same dictionary with the code substituted, so the test
        // does not depend on the wording.
        const QString message = texts.t(QStringLiteral("onboarding.shareMessage"), {{"code", "XY7Q"}});
        QVERIFY(message.contains(QLatin1String("XY7Q")));
        QCOMPARE(clip, message + QStringLiteral(" https://kelo.example/invite/XY7Q"));
        QVERIFY(toasts.isShown());
        QCOMPARE(toasts.message(), texts.t(QStringLiteral("chat.copied")));
    }

    void failuresShowNothing_data()
    {
        QTest::addColumn<bool>("hasClipboard");
        QTest::addColumn<QString>("code");
        QTest::newRow("no clipboard") << false << "XY7Q";
        QTest::newRow("refused write") << true << "XY7Q";
        QTest::newRow("no code") << true << "  ";
    }

    void failuresShowNothing()
    {
        QFETCH(bool, hasClipboard);
        QFETCH(QString, code);
        i18n::I18n texts(nullptr);
        ui::ToastStore toasts;
        core::ShareFacilities facilities;
        if (hasClipboard) {
            // Only the refused-write and no-code rows install a clipboard. This one throws, and
            // share must turn the exception into "fail" rather than let it escape.
            facilities.writeClipboard = [](const QString &) { throw std::runtime_error("refused"); };
        }
        ui::InviteShare share({&texts, &toasts, facilities, {}});
        QCOMPARE(share.share(code), QStringLiteral("fail"));
        QVERIFY(!toasts.isShown());
        // "fail" passes through to analytics unchanged.
        QCOMPARE(ui::InviteShare::analyticsOutcome(QStringLiteral("fail")), QStringLiteral("fail"));
    }

    void analyticsOutcomes()
    {
        // "dismissed" becomes "cancel", while both "copied" and "shared" count as "success".
        QCOMPARE(ui::InviteShare::analyticsOutcome(QStringLiteral("dismissed")), QStringLiteral("cancel"));
        QCOMPARE(ui::InviteShare::analyticsOutcome(QStringLiteral("copied")), QStringLiteral("success"));
        QCOMPARE(ui::InviteShare::analyticsOutcome(QStringLiteral("shared")), QStringLiteral("success"));
    }
};

QTEST_MAIN(TstInviteShare)
#include "tst_invite_share.moc"
