#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace kelo::devserver {

// Everything the service can be told at start. Defaults suit a developer's machine; tests shorten the
// agent delay and lengthen nothing.
struct ServerSettings {
    quint16 port = 0;
    QString databasePath = QStringLiteral(":memory:");
    QString otpCode; // the one-time code every phone number accepts
    bool seedDemo = false;
    int maxIslands = 3; // islands one account may be on (benchmarks fill a list with more)
    int agentDelayMs = 1200; // Rova's typing delay before a reply
    QJsonObject launchConfig; // answered by GET /api/launch
    QByteArray signingKey; // HMAC key of access tokens and upload policies; random when empty
    qint64 accessTokenTtlMs = 2 * 60 * 60 * 1000;
    qint64 refreshTokenTtlMs = 30LL * 24 * 60 * 60 * 1000;
    int heartbeatIntervalMs = 25000;
    QString storageDir; // uploaded objects; a temporary folder when empty
    qint64 maxJsonBodyBytes = 1024 * 1024;
    qint64 maxUploadBytes = 20 * 1024 * 1024;
    qint64 uploadPolicyTtlMs = 15 * 60 * 1000;
    qint64 otpResendWindowMs = 30 * 1000;
    qint64 otpLifetimeMs = 5 * 60 * 1000;
    qint64 recallWindowMs = 2 * 60 * 1000;
    bool logRequests = true;
    // Shells: what a new wallet starts with, the gift rules, and the time zone whose calendar day
    // bounds daily missions and the daily gift limit.
    qint64 walletSeedShells = 100;
    bool giftEnabled = true;
    qint64 giftCooldownMs = 10 * 1000;
    int giftDailyLimit = 20;
    bool transferEnabled = true;
    QByteArray missionTimeZone = "Asia/Shanghai";
    // The zone reminders' times of day are read in (an IANA id); empty for this machine's zone.
    QString timeZone;
    // How often due reminders are looked for, in real milliseconds.
    int reminderTickMs = 1000;
    // Tests only: the service's clock can be moved forward over POST /api/test/clock/advance.
    bool testClockControl = false;
    QString updateDir; // the published update (release.json and its package); none when empty
    QString updateKeyPath; // the secret key that signs the published package at start
};

} // namespace kelo::devserver
