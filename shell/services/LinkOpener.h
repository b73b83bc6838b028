#pragma once

#include <QObject>
#include <QUrl>
#include <functional>

namespace kelo::shell {

class ShellBridge;

// Hands mailto:, tel:, http: and https: addresses to the system's default handler; every other
// scheme is outside its scope and refused.
class LinkOpener : public QObject {
    Q_OBJECT

public:
    using Launcher = std::function<bool(const QUrl &)>;

    explicit LinkOpener(Launcher launcher = {}, QObject *parent = nullptr);

    static bool inScope(const QUrl &url);

    // Throws ShellError when the address is outside the scope or the system cannot open it.
    void openUrl(const QString &address);

    void registerWith(ShellBridge &bridge);

private:
    Launcher m_launcher;
};

} // namespace kelo::shell
