#include "ProcessControl.h"

#include "../ShellBridge.h"
#include "../ShellError.h"

#include <QCoreApplication>
#include <QProcess>

namespace kelo::shell {

ProcessControl::ProcessControl(std::function<void()> beforeRelaunch, std::function<bool()> relaunch, QObject *parent)
    : QObject(parent)
    , m_beforeRelaunch(std::move(beforeRelaunch))
    , m_relaunch(relaunch ? std::move(relaunch) : std::function<bool()>([] {
        return QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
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
