#pragma once

#include <QObject>

namespace kelo::shell {

class ShellBridge;

// The update service. Until signed self-updates are built, its commands answer "not available".
class Updater : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void registerWith(ShellBridge &bridge);
};

} // namespace kelo::shell
