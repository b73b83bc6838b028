#pragma once

#include "core/analytics/Analytics.h"
#include "frame/FrameTypes.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <functional>

namespace kelo::frame {

// What the sign-in form needs from the rest of the program. The composition root provides one
// instance to QML as the singleton `PhoneLoginServices`; tests build their own.
class PhoneLoginServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString marketRegion READ marketRegion CONSTANT)
    Q_PROPERTY(QString defaultAreaCode READ defaultAreaCode CONSTANT)
    Q_PROPERTY(bool debugToolsEnabled READ debugToolsEnabled CONSTANT)

public:
    struct Options {
        // The session store's sendOtp (phone number, area code) and verifyOtp (number, code, area code).
        std::function<QCoro::Task<>(QString phoneNumber, QString areaCode)> sendOtp;
        std::function<QCoro::Task<>(QString phoneNumber, QString otp, QString areaCode)> verifyOtp;
        core::Analytics *analytics = nullptr; // events and the sign-in reporters; none: not recorded
        ClockFn now;
        QString marketRegion; // "cn" or "overseas"
        int resendTickMs = 1000; // one countdown step
        bool debugToolsEnabled = false;
    };

    explicit PhoneLoginServices(Options options, QObject *parent = nullptr);
    static PhoneLoginServices *create(QQmlEngine *qml, QJSEngine *js);

    const Options &options() const { return m_options; }
    QString marketRegion() const { return m_options.marketRegion; }
    QString defaultAreaCode() const;
    bool debugToolsEnabled() const { return m_options.debugToolsEnabled; }

    // Phone rules for the screen, under this build's market region.
    Q_INVOKABLE QString normalizeAreaCode(const QString &areaCode) const;
    Q_INVOKABLE int phoneInputMaxLength(const QString &areaCode) const;
    Q_INVOKABLE QString formatPhoneForDisplay(const QString &phoneNumber, const QString &areaCode) const;

private:
    Options m_options;
};

// usePhoneLogin: the state and actions of the sign-in screen, one per screen.
class PhoneLoginController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::frame::PhoneLoginServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString step READ step NOTIFY stepChanged)
    Q_PROPERTY(QString phoneNumber READ phoneNumber WRITE setPhoneNumber NOTIFY phoneNumberChanged)
    Q_PROPERTY(QString areaCode READ areaCode WRITE setAreaCode NOTIFY areaCodeChanged)
    Q_PROPERTY(QString otp READ otp WRITE setOtp NOTIFY otpChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // Derived for the screen.
    Q_PROPERTY(bool phoneValid READ phoneValid NOTIFY phoneNumberChanged)
    Q_PROPERTY(QString displayPhone READ displayPhone NOTIFY phoneNumberChanged)
    Q_PROPERTY(int inputMaxLength READ inputMaxLength NOTIFY areaCodeChanged)
    Q_PROPERTY(QString maskedPhone READ maskedPhone NOTIFY phoneNumberChanged)
    Q_PROPERTY(int resendSeconds READ resendSeconds NOTIFY resendSecondsChanged)

public:
    static constexpr int RESEND_COUNTDOWN_SECONDS = 59;

    explicit PhoneLoginController(QObject *parent = nullptr);
    PhoneLoginController(PhoneLoginServices *services, QObject *parent);

    PhoneLoginServices *services() const { return m_services; }
    void setServices(PhoneLoginServices *services);

    QString step() const { return m_step; }
    QString phoneNumber() const { return m_phoneNumber; }
    // Keeps only digits, cut to the area code's maximum.
    void setPhoneNumber(const QString &text);
    QString areaCode() const { return m_areaCode; }
    // Normalises the code and cuts the number to the new maximum.
    void setAreaCode(const QString &code);
    QString otp() const { return m_otp; }
    void setOtp(const QString &otp);
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    bool phoneValid() const;
    QString displayPhone() const;
    int inputMaxLength() const;
    QString maskedPhone() const;
    int resendSeconds() const { return m_resendSeconds; }

    // Sends (or, on the code step, resends) the code.
    Q_INVOKABLE void submitPhone();
    // Verifies the code; `done` is emitted once on success.
    Q_INVOKABLE void submitOtp();
    Q_INVOKABLE void back();
    // The resend link: inert while counting; otherwise sends again and restarts the count at once.
    Q_INVOKABLE void resend();
    // One second of the countdown (the timer calls it; tests call it by hand).
    Q_INVOKABLE void tickResend();

    QCoro::Task<> sendCode();
    QCoro::Task<> verifyCode();

signals:
    void servicesChanged();
    void stepChanged();
    void phoneNumberChanged();
    void areaCodeChanged();
    void otpChanged();
    void busyChanged();
    void errorChanged();
    void resendSecondsChanged();
    void done();

private:
    QString region() const;
    void track(const QString &name, const QJsonObject &properties = {}) const;
    qint64 now() const;
    void setStep(const QString &step);
    void setBusy(bool busy);
    void setError(const QString &error);
    void startResendCountdown();
    void stopResendCountdown();

    QPointer<PhoneLoginServices> m_services;
    QString m_step = QStringLiteral("phone");
    QString m_phoneNumber;
    QString m_areaCode;
    QString m_otp;
    bool m_busy = false;
    QString m_error;
    qint64 m_createdAt = 0;
    int m_resendSeconds = 0;
    QTimer m_resendTimer;
    bool m_doneSent = false;
};

// The text a failure shows: its message, or its text form.
QString errorMessage(const std::exception_ptr &error);

} // namespace kelo::frame
