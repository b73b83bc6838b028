/*
 * Drives the phone sign-in screen. PhoneLoginServices carries the injected send and verify calls,
 * analytics, clock and market region, and each PhoneLoginController takes one services object and
 * holds the form state. Typed numbers and area codes are cleaned through the phone rules.
 * submitPhone runs sendCode, which on success moves the step to "otp" and starts the resend
 * countdown; submitOtp runs verifyCode, which emits done once on success. Neither coroutine starts
 * while busy, both record analytics timings, and both turn a failure into the error text.
 */
#include "PhoneLoginController.h"

#include "core/Errors.h"
#include "core/analytics/Reporters.h"
#include "frame/PhoneRules.h"
#include "shell/Async.h"
#include "shell/QmlSingleton.h"

#include <QDateTime>

namespace kelo::frame {

QString errorMessage(const std::exception_ptr &error)
{
    // Rethrowing is the only way to inspect the exception's type; a null pointer skips it and,
    // like any non-standard exception, ends as "Error".
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const core::Error &e) {
        // A core::Error with an empty message falls back to its name.
        return e.message().isEmpty() ? e.name() : e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Error");
}

PhoneLoginServices::PhoneLoginServices(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // An empty region means the build's region; tests can pass either region explicitly.
    if (m_options.marketRegion.isEmpty()) {
        m_options.marketRegion = getMarketRegion();
    }
}

PhoneLoginServices *PhoneLoginServices::create(QQmlEngine *, QJSEngine *js)
{
    return qmlSingletonFrom<PhoneLoginServices>(js);
}

QString PhoneLoginServices::defaultAreaCode() const
{
    return getDefaultLoginAreaCode(m_options.marketRegion);
}

QString PhoneLoginServices::normalizeAreaCode(const QString &areaCode) const
{
    return frame::normalizeAreaCode(areaCode, m_options.marketRegion);
}

int PhoneLoginServices::phoneInputMaxLength(const QString &areaCode) const
{
    return getPhoneInputMaxLength(areaCode, m_options.marketRegion);
}

QString PhoneLoginServices::formatPhoneForDisplay(const QString &phoneNumber, const QString &areaCode) const
{
    return frame::formatPhoneForDisplay(phoneNumber, areaCode, m_options.marketRegion);
}

PhoneLoginController::PhoneLoginController(QObject *parent)
    : QObject(parent)
{
    // A repeating timer: each timeout is one tickResend step, and the countdown stops the timer
    // itself at zero.
    m_resendTimer.setSingleShot(false);
    connect(&m_resendTimer, &QTimer::timeout, this, &PhoneLoginController::tickResend);
}

PhoneLoginController::PhoneLoginController(PhoneLoginServices *services, QObject *parent)
    : PhoneLoginController(parent)
{
    setServices(services);
}

void PhoneLoginController::setServices(PhoneLoginServices *services)
{
    // Only the first non-null services object is taken; a later or repeated assignment is ignored.
    if (services == m_services || services == nullptr || m_services != nullptr) {
        return; // given once, when the screen is made
    }
    m_services = services;
    // This moment is the start of login_success's duration_ms.
    m_createdAt = now();
    m_areaCode = services->defaultAreaCode();
    m_resendTimer.setInterval(services->options().resendTickMs);
    emit servicesChanged();
    emit areaCodeChanged();
    track(QStringLiteral("login_page_show"));
}

QString PhoneLoginController::region() const
{
    return m_services ? m_services->marketRegion() : getMarketRegion();
}

void PhoneLoginController::track(const QString &name, const QJsonObject &properties) const
{
    if (m_services && m_services->options().analytics != nullptr) {
        m_services->options().analytics->safeTrack(name, properties);
    }
}

qint64 PhoneLoginController::now() const
{
    if (m_services && m_services->options().now) {
        // An injected clock takes precedence over the wall clock, so tests can control every
        // duration.
        return m_services->options().now();
    }
    return QDateTime::currentMSecsSinceEpoch();
}

void PhoneLoginController::setPhoneNumber(const QString &text)
{
    // For area code 86 the maximum is 11, so "138-1234-5678-9" (12 digits) becomes "13812345678".
    const QString digits = sanitizePhoneInput(text, m_areaCode, region());
    if (digits != m_phoneNumber) {
        m_phoneNumber = digits;
    }
    emit phoneNumberChanged(); // always: the field shows the cleaned text even when nothing changed
}

void PhoneLoginController::setAreaCode(const QString &code)
{
    const QString normalized = normalizeAreaCode(code, region());
    if (normalized == m_areaCode) {
        return;
    }
    m_areaCode = normalized;
    emit areaCodeChanged();
    // Re-applies the new maximum to the held number: going from 86 to 852 cuts "13812345678" to
    // "13812345".
    setPhoneNumber(m_phoneNumber);
}

void PhoneLoginController::setOtp(const QString &otp)
{
    if (otp != m_otp) {
        m_otp = otp;
        emit otpChanged();
    }
}

bool PhoneLoginController::phoneValid() const
{
    return isPhoneNumberValid(m_phoneNumber, m_areaCode, region());
}

QString PhoneLoginController::displayPhone() const
{
    return formatPhoneForDisplay(m_phoneNumber, m_areaCode, region());
}

int PhoneLoginController::inputMaxLength() const
{
    return getPhoneInputMaxLength(m_areaCode, region());
}

QString PhoneLoginController::maskedPhone() const
{
    return maskPhoneNumber(m_phoneNumber, m_areaCode);
}

void PhoneLoginController::setStep(const QString &step)
{
    if (step == m_step) {
        return;
    }
    m_step = step;
    emit stepChanged();
    // Entering the code step restarts the countdown; any other step stops it and tracks the phone
    // page again.
    if (m_step == QLatin1String("otp")) {
        track(QStringLiteral("login_otp_page_show"));
        startResendCountdown();
    } else {
        track(QStringLiteral("login_page_show"));
        stopResendCountdown();
    }
}

void PhoneLoginController::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

void PhoneLoginController::setError(const QString &error)
{
    if (error != m_error) {
        m_error = error;
        emit errorChanged();
    }
}

void PhoneLoginController::startResendCountdown()
{
    // Counts down from 59, one step per timer interval.
    m_resendSeconds = RESEND_COUNTDOWN_SECONDS;
    emit resendSecondsChanged();
    m_resendTimer.start();
}

void PhoneLoginController::stopResendCountdown()
{
    m_resendTimer.stop();
    if (m_resendSeconds != 0) {
        m_resendSeconds = 0;
        emit resendSecondsChanged();
    }
}

void PhoneLoginController::tickResend()
{
    // Guards a call made by hand after the count has already ended.
    if (m_resendSeconds <= 0) {
        m_resendTimer.stop();
        return;
    }
    --m_resendSeconds;
    emit resendSecondsChanged();
    if (m_resendSeconds == 0) {
        m_resendTimer.stop();
    }
}

void PhoneLoginController::submitPhone()
{
    startDetached(sendCode(), {});
}

void PhoneLoginController::submitOtp()
{
    startDetached(verifyCode(), {});
}

void PhoneLoginController::resend()
{
    // Ignored outside the code step and while counting. The countdown restarts before the send, so
    // further taps are refused even while that send is still pending.
    if (m_step != QLatin1String("otp") || m_resendSeconds > 0) {
        return;
    }
    startResendCountdown();
    submitPhone();
}

void PhoneLoginController::back()
{
    setError({});
    if (m_step == QLatin1String("otp")) {
        setOtp({});
        setStep(QStringLiteral("phone"));
    }
}

QCoro::Task<> PhoneLoginController::sendCode()
{
    // The busy flag keeps a second send from overlapping the first.
    if (!m_services || m_busy || !m_services->options().sendOtp) {
        co_return;
    }
    // Read before the await, because a successful first send changes the step to "otp".
    const bool isResend = m_step == QLatin1String("otp");
    track(QStringLiteral("login_otp_send_click"),
        {{QStringLiteral("phone_len"), int(digitsOnly(m_phoneNumber).size())},
            {QStringLiteral("is_resend"), isResend}});
    setError({});
    setBusy(true);
    // The call goes through a local copy, so it doesn't depend on m_services during the await.
    const auto sendOtp = m_services->options().sendOtp;
    const qint64 startedAt = now();
    // The controller may be destroyed while the coroutine is suspended; self then turns null, and
    // the check below returns before any member is touched.
    QPointer<PhoneLoginController> self(this);
    std::exception_ptr failure;
    try {
        co_await sendOtp(m_phoneNumber, m_areaCode);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return; // the screen went away meanwhile
    }
    if (core::Analytics *analytics = m_services ? m_services->options().analytics : nullptr) {
        // The duration is the milliseconds spent in the send call, measured with the injected
        // clock or the wall clock.
        core::reportLoginSendOtp(*analytics,
            {failure ? QStringLiteral("fail") : QStringLiteral("success"), isResend, double(now() - startedAt),
                failure});
    }
    if (failure) {
        setError(errorMessage(failure));
    } else {
        // On a resend the step is already "otp", so setStep does nothing and the countdown started
        // by resend() keeps running.
        setStep(QStringLiteral("otp"));
    }
    setBusy(false);
}

QCoro::Task<> PhoneLoginController::verifyCode()
{
    if (!m_services || m_busy || !m_services->options().verifyOtp) {
        co_return;
    }
    track(QStringLiteral("login_otp_verify_click"), {{QStringLiteral("otp_len"), int(m_otp.size())}});
    setError({});
    setBusy(true);
    const auto verifyOtp = m_services->options().verifyOtp;
    const qint64 startedAt = now();
    QPointer<PhoneLoginController> self(this);
    std::exception_ptr failure;
    try {
        co_await verifyOtp(m_phoneNumber, m_otp, m_areaCode);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    const qint64 finishedAt = now();
    core::Analytics *analytics = m_services ? m_services->options().analytics : nullptr;
    // A failure is reported, shown as the error and clears busy, leaving the step unchanged so the
    // code can be tried again.
    if (failure) {
        if (analytics != nullptr) {
            core::reportLoginVerifyOtp(
                *analytics, {QStringLiteral("fail"), std::nullopt, double(finishedAt - startedAt), failure});
        }
        setError(errorMessage(failure));
        setBusy(false);
        co_return;
    }
    if (analytics != nullptr) {
        core::reportLoginVerifyOtp(
            *analytics, {QStringLiteral("success"), QStringLiteral("completed"), double(finishedAt - startedAt), {}});
    }
    // duration_ms here spans from when services were set until now, covering the whole time on the
    // screen rather than just the verify call.
    track(QStringLiteral("login_success"),
        {{QStringLiteral("method"), QStringLiteral("phone_otp")}, {QStringLiteral("via"), QStringLiteral("direct")},
            {QStringLiteral("duration_ms"), finishedAt - m_createdAt}});
    setBusy(false);
    // done fires at most once per controller, even if verification succeeds again.
    if (!m_doneSent) {
        m_doneSent = true;
        emit done();
    }
}

} // namespace kelo::frame
