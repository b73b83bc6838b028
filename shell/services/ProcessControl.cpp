#include "ProcessControl.h"

#include "../ShellBridge.h"
#include "../ShellError.h"

#include <QCoreApplication>
#include <QProcess>

namespace kelo::shell {

namespace {

// The executable's path, taken while the program starts: once an update has replaced the file, the
// kernel names the running image "(deleted)" and the path could no longer be found.
QString runningProgram()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

} // namespace

ProcessControl::ProcessControl(std::function<void()> beforeRelaunch, std::function<bool()> relaunch, QObject *parent)
    : QObject(parent)
    , m_beforeRelaunch(std::move(beforeRelaunch))
    , m_relaunch(relaunch ? std::move(relaunch) : std::function<bool()>([program = runningProgram()] {
        return QProcess::startDetached(program, QCoreApplication::arguments().mid(1));
    }))
{
}

void ProcessControl::restart()
{
    if (m_beforeRelaunch) {
        m_beforeRelaunch();
    }
    if (!m_relaunch()) {
        throw ShellError(
            QStringLiteral("plugin:process|restart"), QStringLiteral("The program could not be started again"));
    }
    QCoreApplication::quit();
}

void ProcessControl::registerWith(ShellBridge &bridge)
{
    bridge.registerCommand(
        QStringLiteral("plugin:process|restart"), [this](const QJsonObject &) -> QCoro::Task<QJsonValue> {
            restart();
            co_return QJsonValue();
        });
}

} // namespace kelo::shell
