/*
 * Tests PhoneLoginController, the phone-number and one-time-code login flow, against fake services
 * built by Fixture. The fake sendOtp and verifyOtp record their arguments and advance a fake clock
 * by requestCost. They throw a preset failure if one is set. A RecordingSink captures the
 * analytics events so tests can read their names and properties. The controller moves from step
 * "phone" to "otp" after a successful send and emits done after a successful verify. The resend
 * countdown advances only through tickResend, or through the real timer when resendTickMs is
 * small.
 */
#include "core/Errors.h"
#include "core/analytics/Analytics.h"
#include "frame/PhoneLoginController.h"

#include <QSignalSpy>
#include <QTest>

using namespace kelo;
using namespace kelo::frame;

namespace {

struct Fixture {
    // The sink must exist before analytics, which is built from it. Member order gives that.
    std::shared_ptr<core::RecordingSink> sink = std::make_shared<core::RecordingSink>();
    core::Analytics analytics {sink};
    QList<QStringList> sends; // phone, area code
    QList<QStringList> verifies; // phone, code, area code
    std::exception_ptr sendFailure;
    std::exception_ptr verifyFailure;
    // The fake clock starts at 10 s. Durations are asserted as differences, so the start value
    // itself does not matter.
    qint64 clock = 10'000;
    qint64 requestCost = 250; // ms each request takes on the fake clock

    PhoneLoginServices::Options options()
    {
        PhoneLoginServices::Options o;
        // Throwing inside the coroutine body hands the failure to whoever awaits the task. The
        // clock has already advanced by then, so failed requests also cost 250 ms.
        o.sendOtp = [this](QString phone, QString area) -> QCoro::Task<> {
            sends.append({phone, area});
            clock += requestCost;
            if (sendFailure) {
                std::rethrow_exception(sendFailure);
            }
            co_return;
        };
        o.verifyOtp = [this](QString phone, QString otp, QString area) -> QCoro::Task<> {
            verifies.append({phone, otp, area});
            clock += requestCost;
            if (verifyFailure) {
                std::rethrow_exception(verifyFailure);
            }
            co_return;
        };
        o.analytics = &analytics;
        o.now = [this] { return clock; };
        o.marketRegion = QStringLiteral("cn");
        // An interval this long keeps the real timer from firing during a test, so countdowns move
        // only on tickResend.
        o.resendTickMs = 1'000'000; // the test ticks by hand
        return o;
    }

    QStringList names() const
    {
        QStringList out;
        for (const auto &event : sink->events) {
            out.append(event.name);
        }
        return out;
    }
    QJsonObject last(const QString &name) const
    {
        // Returns the properties of the most recent event with that name, or an empty object if
        // none was recorded.
        const QList<QJsonObject> all = sink->propsOf(name);
        return all.isEmpty() ? QJsonObject() : all.last();
    }
};

} // namespace

class TstPhoneLogin : public QObject {
    Q_OBJECT

private slots:
    void initialStateAndInput()
    {
        Fixture f;
        PhoneLoginServices services(f.options());
        PhoneLoginController login(&services, nullptr);
        QCOMPARE(login.step(), QStringLiteral("phone"));
        QCOMPARE(login.areaCode(), QStringLiteral("86"));
        // Building the controller logs the page-show event.
        QCOMPARE(f.names(), QStringList {"login_page_show"});

        // Non-digits are dropped and input for area 86 stops at 11 digits: 12 digits are typed and
        // 11 kept. Ten digits are not valid.
        login.setPhoneNumber("138 0013 8000 9");
        QCOMPARE(login.phoneNumber(), QStringLiteral("13800138000")); // no twelfth digit
        QVERIFY(login.phoneValid());
        login.setPhoneNumber("1380013800");
        QVERIFY(!login.phoneValid());

        login.setAreaCode("+1");
        QCOMPARE(login.areaCode(), QStringLiteral("1"));
        login.setPhoneNumber("5551234567");
        // The US display form is 14 characters long, which matches inputMaxLength. Feeding that
        // formatted text back yields the bare digits.
        QCOMPARE(login.displayPhone(), QStringLiteral("(555) 123-4567"));
        QCOMPARE(login.inputMaxLength(), 14);
        login.setPhoneNumber(login.displayPhone()); // the field hands back its formatted text
        QCOMPARE(login.phoneNumber(), QStringLiteral("5551234567"));

        // Changing the area to 852 trims the stored number to 8 digits, which are valid there.
        login.setAreaCode("852");
        QCOMPARE(login.phoneNumber(), QStringLiteral("55512345"));
        QVERIFY(login.phoneValid());
    }

    void sendVerifyAndDone()
    {
        Fixture f;
        PhoneLoginServices services(f.options());
        PhoneLoginController login(&services, nullptr);
        QSignalSpy done(&login, &PhoneLoginController::done);
        // The five seconds spent typing count toward the login_success duration, because it is
        // measured from when the controller was created.
        f.clock += 5000; // the user types for five seconds
        login.setPhoneNumber("13800138000");
        login.submitPhone();
        QTRY_COMPARE(login.step(), QStringLiteral("otp"));
        QCOMPARE(f.sends, (QList<QStringList> {{"13800138000", "86"}}));
        QCOMPARE(f.last("login_otp_send_click").value("phone_len").toInt(), 11);
        QCOMPARE(f.last("login_otp_send_click").value("is_resend").toBool(), false);
        const QJsonObject sent = f.last("login_otp_send_result");
        QCOMPARE(sent.value("outcome").toString(), QStringLiteral("success"));
        QCOMPARE(sent.value("duration_ms").toInteger(), 250);
        QVERIFY(f.names().contains("login_otp_page_show"));
        // The mask keeps the first three and last four digits. The countdown already stands at 59
        // once the otp step is shown.
        QCOMPARE(login.maskedPhone(), QStringLiteral("+86 138****8000"));
        QCOMPARE(login.resendSeconds(), 59);

        login.setOtp("246810");
        login.submitOtp();
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(f.verifies, (QList<QStringList> {{"13800138000", "246810", "86"}}));
        QCOMPARE(f.last("login_otp_verify_click").value("otp_len").toInt(), 6);
        const QJsonObject verified = f.last("login_otp_verify_result");
        QCOMPARE(verified.value("outcome").toString(), QStringLiteral("success"));
        QCOMPARE(verified.value("verify_result").toString(), QStringLiteral("completed"));
        const QJsonObject success = f.last("login_success");
        QCOMPARE(success.value("method").toString(), QStringLiteral("phone_otp"));
        QCOMPARE(success.value("via").toString(), QStringLiteral("direct"));
        // The duration is 5000 typing plus 250 for the send plus 250 for the verify, all on the
        // fake clock.
        QCOMPARE(success.value("duration_ms").toInteger(), 5000 + 250 + 250); // since the form was made
        QVERIFY(!login.busy());

        // A repeated submit still calls verify, but done must not fire a second time.
        login.submitOtp(); // a second success does not finish twice
        QTRY_COMPARE(f.verifies.size(), 2);
        QCOMPARE(done.count(), 1);
    }

    void failuresShowTheServiceMessage_data()
    {
        QTest::addColumn<bool>("apiError");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QJsonValue>("code");
        // An API error reports its code as the string "40001", while a network error reports a
        // null code. Both show the exception message as the error.
        QTest::newRow("envelope code") << true << "验证码错误" << QJsonValue("40001");
        QTest::newRow("network") << false << "Connection refused" << QJsonValue(QJsonValue::Null);
    }

    void failuresShowTheServiceMessage()
    {
        QFETCH(bool, apiError);
        QFETCH(QString, message);
        QFETCH(QJsonValue, code);
        Fixture f;
        const std::exception_ptr failure = apiError ? std::make_exception_ptr(core::ApiResponseError(40001, message))
                                                    : std::make_exception_ptr(core::NetworkError(message));
        f.sendFailure = failure;
        PhoneLoginServices services(f.options());
        PhoneLoginController login(&services, nullptr);
        login.setPhoneNumber("13800138000");
        login.submitPhone();
        QTRY_COMPARE(login.error(), message);
        QCOMPARE(login.step(), QStringLiteral("phone"));
        QVERIFY(!login.busy());
        const QJsonObject result = f.last("login_otp_send_result");
        QCOMPARE(result.value("outcome").toString(), QStringLiteral("fail"));
        QCOMPARE(result.value("error_code"), code);
        QCOMPARE(result.value("error_message").toString(), message);

        // After a failed send the user may press again at once. Success moves on to the otp step
        // and clears the error.
        f.sendFailure = nullptr; // the user may press again at once
        login.submitPhone();
        QTRY_COMPARE(login.step(), QStringLiteral("otp"));
        QVERIFY(login.error().isEmpty());

        f.verifyFailure = failure;
        login.setOtp("111111");
        login.submitOtp();
        QTRY_COMPARE(login.error(), message);
        // A failed verify keeps the typed code and logs no login_success.
        QCOMPARE(login.otp(), QStringLiteral("111111")); // the typed code stays
        QCOMPARE(f.last("login_otp_verify_result").value("outcome").toString(), QStringLiteral("fail"));
        QVERIFY(!f.names().contains("login_success"));
    }

    void resendCountdown()
    {
        Fixture f;
        PhoneLoginServices services(f.options());
        PhoneLoginController login(&services, nullptr);
        login.setPhoneNumber("13800138000");
        login.submitPhone();
        QTRY_COMPARE(login.step(), QStringLiteral("otp"));
        // From 59, 58 ticks leave 1. Pressing resend meanwhile sends nothing, so sends stays at 1.
        for (int i = 0; i < 58; ++i) {
            login.tickResend();
            login.resend(); // inert while counting
        }
        QCOMPARE(login.resendSeconds(), 1);
        QCOMPARE(f.sends.size(), 1);
        login.tickResend();
        QCOMPARE(login.resendSeconds(), 0);
        login.tickResend();
        QCOMPARE(login.resendSeconds(), 0); // stops at 0

        // Resend restarts the count synchronously, before the send completes. Both the click and
        // result events carry is_resend true.
        login.resend();
        QCOMPARE(login.resendSeconds(), 59); // restarted at once
        QTRY_COMPARE(f.sends.size(), 2);
        QCOMPARE(f.last("login_otp_send_click").value("is_resend").toBool(), true);
        QCOMPARE(f.last("login_otp_send_result").value("is_resend").toBool(), true);

        f.sendFailure = std::make_exception_ptr(core::NetworkError("offline"));
        for (int i = 0; i < 59; ++i) {
            login.tickResend();
        }
        login.resend();
        // The count restarts even when the resend then fails. The error shows while the step stays
        // at "otp".
        QCOMPARE(login.resendSeconds(), 59); // restarted even though the send fails
        QTRY_COMPARE(login.error(), QStringLiteral("offline"));
        QCOMPARE(login.step(), QStringLiteral("otp"));
    }

    void backClearsTheCodeKeepsTheNumber()
    {
        Fixture f;
        PhoneLoginServices services(f.options());
        PhoneLoginController login(&services, nullptr);
        login.setAreaCode("44");
        login.setPhoneNumber("123456");
        login.submitPhone();
        QTRY_COMPARE(login.step(), QStringLiteral("otp"));
        // With area 44, the six digits show in full.
        QCOMPARE(login.maskedPhone(), QStringLiteral("+44 123456"));
        login.setOtp("123");
        // Back clears the code and stops the countdown but keeps the number and area, and it logs
        // login_page_show again.
        login.back();
        QCOMPARE(login.step(), QStringLiteral("phone"));
        QCOMPARE(login.otp(), QString());
        QCOMPARE(login.phoneNumber(), QStringLiteral("123456"));
        QCOMPARE(login.areaCode(), QStringLiteral("44"));
        QCOMPARE(login.resendSeconds(), 0);
        QCOMPARE(f.names().count("login_page_show"), 2);

        // A submit after going back counts as a first send, not a resend, and starts a fresh count
        // of 59.
        login.submitPhone(); // not a resend
        QTRY_COMPARE(login.step(), QStringLiteral("otp"));
        QCOMPARE(f.last("login_otp_send_click").value("is_resend").toBool(), false);
        QCOMPARE(login.resendSeconds(), 59); // a fresh count
    }

    void timerDrivesTheCountdown()
    {
        Fixture f;
        auto options = f.options();
        // A 5 ms interval lets the real timer run the 59 ticks in about 0.3 s, well inside the 5 s
        // timeout.
        options.resendTickMs = 5;
        PhoneLoginServices services(options);
        PhoneLoginController login(&services, nullptr);
        login.setPhoneNumber("13800138000");
        login.submitPhone();
        QTRY_COMPARE(login.step(), QStringLiteral("otp"));
        QTRY_COMPARE_WITH_TIMEOUT(login.resendSeconds(), 0, 5000);
    }
};

QTEST_GUILESS_MAIN(TstPhoneLogin)
#include "tst_phone_login.moc"
