#pragma once

#include <QObject>
#include <functional>

namespace kelo::shell {

class ShellBridge;

// Relaunches the program. Exit is never offered to the interface.
class ProcessControl : public QObject {
    Q_OBJECT

public:
    // `relaunch` starts the new process and returns whether it started; the default runs this
    // executable again with the same arguments. `beforeRelaunch` frees what the new process needs
    // (the single-instance lock).
    explicit ProcessControl(
        std::function<void()> beforeRelaunch = {}, std::function<bool()> relaunch = {}, QObject *parent = nullptr);

    void restart();
    void registerWith(ShellBridge &bridge);

private:
    std::function<void()> m_beforeRelaunch;
    std::function<bool()> m_relaunch;
};

} // namespace kelo::shell
