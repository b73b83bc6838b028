// kelo-devserver: the Kelo service on this machine.
#include "devserver/DevServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <cstdio>

using kelo::devserver::DevServer;
using kelo::devserver::ServerSettings;

namespace {
// Reports a startup error on stderr and ends the process with exit code 2, never returning to the
// caller.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "kelo-devserver: %s\n", message.toUtf8().constData());
    std::exit(2);
}

// Returns fallback when the option is absent, without checking it against min and max. A given
// value must parse as a whole number within [min, max], or the process exits; for example, --port
// 70000 fails because 65535 is the maximum.
int intOption(const QCommandLineParser &parser, const QString &name, int min, int max, int fallback)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < min || value > max)
        fail(QStringLiteral("--%1 must be a number from %2 to %3").arg(name).arg(min).arg(max));
    return value;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelo-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Kelo service, on this machine (loopback only)."));
    parser.addHelpOption();
    // Options with a value name take an argument; the others are flags read with isSet. Only port
    // and db carry defaults in the parser, so parser.value of any other option is empty when that
    // option is absent.
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port to listen on (0 picks a free one)."), QStringLiteral("N"),
            QStringLiteral("8787")},
        {QStringLiteral("db"), QStringLiteral("SQLite database file, or :memory:."), QStringLiteral("FILE"),
            QStringLiteral("kelo-devserver.sqlite")},
        {QStringLiteral("otp"), QStringLiteral("The one-time code every number accepts (random when absent)."),
            QStringLiteral("CODE")},
        {QStringLiteral("seed-demo"), QStringLiteral("Create two demo accounts sharing a matched island.")},
        {QStringLiteral("agent-delay-ms"), QStringLiteral("Rova's typing delay."), QStringLiteral("N")},
        {QStringLiteral("launch-config"), QStringLiteral("JSON file answered by GET /api/launch."),
            QStringLiteral("FILE")},
        {QStringLiteral("storage"), QStringLiteral("Folder for uploaded files (temporary when absent)."),
            QStringLiteral("DIR")},
        {QStringLiteral("token-ttl-s"), QStringLiteral("Access token lifetime in seconds."), QStringLiteral("N")},
        {QStringLiteral("heartbeat-ms"), QStringLiteral("Heartbeat interval announced to sockets."),
            QStringLiteral("N")},
        {QStringLiteral("quiet"), QStringLiteral("Do not print a line per request.")},
        {QStringLiteral("island-limit"), QStringLiteral("Islands one account may be on (3)."), QStringLiteral("N")},
        {QStringLiteral("wallet-seed"), QStringLiteral("Shells a new wallet starts with."), QStringLiteral("N")},
        {QStringLiteral("gift-cooldown-ms"), QStringLiteral("Pause between two gifts of one sender on one island."),
            QStringLiteral("N")},
        {QStringLiteral("gift-daily-limit"), QStringLiteral("Gifts one sender may give an island per day."),
            QStringLiteral("N")},
        {QStringLiteral("no-gifts"), QStringLiteral("Turn gifting off.")},
        {QStringLiteral("mission-tz"), QStringLiteral("IANA time zone of the mission day (Asia/Shanghai)."),
            QStringLiteral("ZONE")},
        {QStringLiteral("time-zone"),
            QStringLiteral("Zone of reminders' times of day (IANA id; this machine's when absent)."),
            QStringLiteral("ZONE")},
        {QStringLiteral("test-clock-control"),
            QStringLiteral("Tests only: let POST /api/test/clock/advance move the service's clock forward.")},
        {QStringLiteral("update-dir"),
            QStringLiteral("Publish the update in DIR (release.json and the package it names) at /downloads."),
            QStringLiteral("DIR")},
        {QStringLiteral("update-key"),
            QStringLiteral("Sign the published package at start with this kelo-update-keygen secret key."),
            QStringLiteral("FILE")},
    });
    // Handles --help and rejects unknown options, exiting the process in both cases.
    parser.process(app);

    ServerSettings settings;
    // Port 0 lets the system choose, and the line printed at the end reports the port actually
    // bound, through server.port().
    settings.port = static_cast<quint16>(intOption(parser, QStringLiteral("port"), 0, 65535, 8787));
    settings.databasePath = parser.value(QStringLiteral("db"));
    settings.seedDemo = parser.isSet(QStringLiteral("seed-demo"));
    // Each fallback is the current ServerSettings value, so an absent option leaves that default
    // unchanged.
    settings.agentDelayMs = intOption(parser, QStringLiteral("agent-delay-ms"), 0, 60000, settings.agentDelayMs);
    settings.maxIslands = intOption(parser, QStringLiteral("island-limit"), 1, 100, settings.maxIslands);
    settings.heartbeatIntervalMs
        = intOption(parser, QStringLiteral("heartbeat-ms"), 1000, 600000, settings.heartbeatIntervalMs);
    // The lifetime is given in seconds and stored in milliseconds. Multiplying by 1000LL keeps the
    // product in 64 bits: the maximum of 2,592,000 s is 2,592,000,000 ms, above the int maximum of
    // 2,147,483,647. The fallback is the default truncated to whole seconds.
    settings.accessTokenTtlMs = 1000LL
        * intOption(parser, QStringLiteral("token-ttl-s"), 10, 30 * 24 * 3600,
            static_cast<int>(settings.accessTokenTtlMs / 1000));
    settings.storageDir = parser.value(QStringLiteral("storage"));
    settings.logRequests = !parser.isSet(QStringLiteral("quiet"));
    settings.walletSeedShells
        = intOption(parser, QStringLiteral("wallet-seed"), 0, 1000000, static_cast<int>(settings.walletSeedShells));
    settings.giftCooldownMs = intOption(
        parser, QStringLiteral("gift-cooldown-ms"), 0, 3600 * 1000, static_cast<int>(settings.giftCooldownMs));
    settings.giftDailyLimit = intOption(parser, QStringLiteral("gift-daily-limit"), 1, 10000, settings.giftDailyLimit);
    settings.giftEnabled = !parser.isSet(QStringLiteral("no-gifts"));
    // Only an explicit zone overwrites the default mission zone; an absent --mission-tz keeps it.
    if (parser.isSet(QStringLiteral("mission-tz")))
        settings.missionTimeZone = parser.value(QStringLiteral("mission-tz")).toUtf8();
    // An absent --time-zone gives an empty string here.
    settings.timeZone = parser.value(QStringLiteral("time-zone")).trimmed();
    settings.testClockControl = parser.isSet(QStringLiteral("test-clock-control"));
    settings.updateDir = parser.value(QStringLiteral("update-dir"));
    settings.updateKeyPath = parser.value(QStringLiteral("update-key"));
    // The signing key may be given through the environment (never on the command line, where other
    // users of the machine could read it); otherwise it is random for this run.
    settings.signingKey = qgetenv("KELO_DEVSERVER_SIGNING_KEY");

    // A code given with --otp is not printed; only a generated one is.
    bool printCode = false;
    if (parser.isSet(QStringLiteral("otp"))) {
        settings.otpCode = parser.value(QStringLiteral("otp")).trimmed();
        // The length is measured after trimming, so surrounding spaces don't count toward the 4 to
        // 12 characters.
        if (settings.otpCode.size() < 4 || settings.otpCode.size() > 12)
            fail(QStringLiteral("--otp must be 4 to 12 characters"));
    } else {
        // bounded excludes its upper end, so the generated code always has six digits, from 100000
        // to 999999.
        settings.otpCode = QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
        printCode = true;
    }

    if (parser.isSet(QStringLiteral("launch-config"))) {
        QFile file(parser.value(QStringLiteral("launch-config")));
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read the launch configuration %1").arg(file.fileName()));
        QJsonParseError error {};
        // Only the first 1 MiB of the file is read and parsed, and the document must be a JSON
        // object, not an array or a scalar.
        const QJsonDocument doc = QJsonDocument::fromJson(file.read(1024 * 1024), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            fail(QStringLiteral("the launch configuration must be a JSON object"));
        settings.launchConfig = doc.object();
    } else {
        // Without a file, GET /api/launch answers an object holding an empty settings object.
        settings.launchConfig = QJsonObject {{QStringLiteral("settings"), QJsonObject {}}};
    }

    DevServer server(settings);
    try {
        // If starting throws, the process ends with the exception's message.
        server.start();
    } catch (const std::exception &error) {
        fail(QString::fromUtf8(error.what()));
    }
    // These lines are printed only after start succeeded, so the listening line appears once the
    // server is bound.
    if (printCode)
        std::printf("one-time code for every number: %s\n", settings.otpCode.toUtf8().constData());
    for (const QString &phone : server.demoPhones())
        std::printf("demo account: %s\n", phone.toUtf8().constData());
    if (settings.testClockControl)
        std::printf("test clock control is on: POST /api/test/clock/advance moves time forward\n");
    std::printf("listening on http://127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
    // stdout is fully buffered when redirected to a pipe or file, so without the flush a process
    // reading it might not see these lines until much later.
    std::fflush(stdout);
    // Runs the Qt event loop until the application quits; its return value becomes the exit code.
    return QCoreApplication::exec();
}
