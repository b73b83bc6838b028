/*
 * Runs the dev server executable for tests. start() passes port 0 and scans the server's standard
 * output for its listening line, taking the port from it. baseUrl() and wsUrl() build on that
 * port, and advanceClock() posts to the server's test clock endpoint. output() returns what stdout
 * has printed so far, read on demand. The destructor and kill() stop a process that is still
 * running, waiting up to 5 s.
 */
#include "tests/support/DevServerProcess.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QtCore/qtestsupport_core.h>

#include <memory>

namespace kelo::testing {

DevServerProcess::DevServerProcess()
    : DevServerProcess(Options {})
{
}

DevServerProcess::DevServerProcess(Options options)
    : m_options(std::move(options))
{
    // Standard error is kept apart so only stdout is scanned for the listening line. Standard
    // error is read only when the server exits early, to explain why.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
}

DevServerProcess::~DevServerProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool DevServerProcess::start(int timeoutMs)
{
    // An empty databasePath falls back to ":memory:".
    const QString database = m_options.databasePath.isEmpty() ? QStringLiteral(":memory:") : m_options.databasePath;
    // Port 0 leaves the choice of port to the server, and the port is read back from its output.
    QStringList args {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), database,
        QStringLiteral("--otp"), m_options.otp, QStringLiteral("--agent-delay-ms"),
        QString::number(m_options.agentDelayMs)};
    if (m_options.seedDemo)
        args << QStringLiteral("--seed-demo");
    if (!m_options.launchConfigPath.isEmpty())
        args << QStringLiteral("--launch-config") << m_options.launchConfigPath;
    args << m_options.extraArguments;

    // The environment is only replaced when a signing key is set; otherwise the child inherits the
    // default.
    if (!m_options.signingKey.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KELO_DEVSERVER_SIGNING_KEY"), QString::fromLatin1(m_options.signingKey));
        m_process.setProcessEnvironment(environment);
    }
    // Clearing first stops output from a previous run from matching the listening line.
    m_output.clear();
    m_process.start(QStringLiteral(KELO_DEVSERVER_PATH), args);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("kelo-devserver did not start: %1").arg(m_process.errorString());
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Output is accumulated, because the listening line may arrive across several reads.
        m_output += m_process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(m_output));
        if (match.hasMatch()) {
            // A match stops the scan, so the first listening line sets the port.
            m_port = static_cast<quint16>(match.captured(1).toUInt());
            return true;
        }
        // A process that has exited can never print the line, so the wait ends early with its
        // stderr as the error.
        if (m_process.state() == QProcess::NotRunning) {
            m_error
                = QStringLiteral("kelo-devserver exited: %1").arg(QString::fromUtf8(m_process.readAllStandardError()));
            return false;
        }
        // Each wait is at most 200 ms, or the time left if less, so the loop soon rechecks the
        // deadline and the process state.
        m_process.waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 200)));
    }
    m_error = QStringLiteral("kelo-devserver printed no listening line in time");
    return false;
}

void DevServerProcess::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool DevServerProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

bool DevServerProcess::advanceClock(qint64 ms, int timeoutMs) const
{
    QNetworkAccessManager network;
    QNetworkRequest request(baseUrl().resolved(QUrl(QStringLiteral("/api/test/clock/advance"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(
        network.post(request, QJsonDocument(QJsonObject {{QStringLiteral("ms"), ms}}).toJson()));
    // Returns false both on timeout and on a network error; reply deletes the reply on every path.
    return QTest::qWaitFor([&] { return reply->isFinished(); }, timeoutMs) && reply->error() == QNetworkReply::NoError;
}

QUrl DevServerProcess::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl DevServerProcess::wsUrl() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_port));
}

QStringList DevServerProcess::demoPhoneNumbers() const
{
    // The demo numbers are only returned when the server was started with --seed-demo.
    if (!m_options.seedDemo)
        return {};
    return {QStringLiteral("13800000001"), QStringLiteral("13800000002")};
}

QByteArray DevServerProcess::output()
{
    // Reads any stdout that arrived since start() stopped scanning, so the log is complete.
    m_output += m_process.readAllStandardOutput();
    return m_output;
}

} // namespace kelo::testing
