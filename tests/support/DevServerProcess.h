#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace kelo::testing {

// Runs the built kelo-devserver for one test: a free port on 127.0.0.1, a fresh in-memory database and
// a known one-time code. The process is killed when this object goes away.
//
//     kelo::testing::DevServerProcess server({.seedDemo = true});
//     QVERIFY2(server.start(), qPrintable(server.errorString()));
//     client.setBaseUrl(server.baseUrl());
//
// Signing in: POST /api/auth/send-otp, then /api/auth/verify-otp with otp() (area code "86"). Each phone
// number may ask for a code once per 30 s, so use a different number per sign-in within a test.
class DevServerProcess {
public:
    struct Options {
        bool seedDemo = false; // two demo accounts (demoPhoneNumbers) sharing a matched island
        int agentDelayMs = 0; // the agent's typing delay
        QString otp = QStringLiteral("246810");
        QString launchConfigPath; // JSON file for GET /api/launch; empty = default settings
        QStringList extraArguments; // e.g. {"--token-ttl-s", "10"}
        QString databasePath; // a SQLite file that outlives a restart; empty = in memory
        QByteArray signingKey; // keeps access tokens valid across a restart; empty = random per run
    };

    DevServerProcess();
    explicit DevServerProcess(Options options);
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess &) = delete;
    DevServerProcess &operator=(const DevServerProcess &) = delete;

    // Starts the server and waits for its "listening" line. False (see errorString) on failure.
    bool start(int timeoutMs = 20000);
    bool isRunning() const;
    // Kills the process at once (SIGKILL: no cleanup, as in a crash). start() runs it again, on a new
    // port; with databasePath and signingKey the data and the sessions survive.
    void kill();
    QString errorString() const { return m_error; }

    quint16 port() const { return m_port; }
    QUrl baseUrl() const; // http://127.0.0.1:PORT
    QUrl wsUrl() const; // ws://127.0.0.1:PORT/ws
    QString otp() const { return m_options.otp; }
    // Moves the devserver's clock on by `ms` (it must run with --test-clock-control). False when the
    // request failed or took longer than `timeoutMs`.
    bool advanceClock(qint64 ms, int timeoutMs = 20000) const;

    // The demo accounts' numbers without area code (the area code is "86"); empty without seedDemo.
    QStringList demoPhoneNumbers() const;
    static QString areaCode() { return QStringLiteral("86"); }

    // Everything the server printed so far (one line per request after the start lines).
    QByteArray output();

private:
    Options m_options;
    QProcess m_process;
    QByteArray m_output;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace kelo::testing
