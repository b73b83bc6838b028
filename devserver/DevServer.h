#pragma once

#include "devserver/ServerSettings.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace kelo::devserver {

class Clock;

// The composition root of the service: builds the store, the token service, the domain services, the
// route table, the HTTP and realtime servers and the listening front socket, and wires them together.
class DevServer final : public QObject {
    Q_OBJECT
public:
    // `clock` may be null (the system clock is used); when given it must outlive the server.
    explicit DevServer(ServerSettings settings, const Clock *clock = nullptr, QObject *parent = nullptr);
    ~DevServer() override;

    // Opens the database, seeds the demo when asked, and listens on 127.0.0.1. Throws on failure.
    void start();
    quint16 port() const;
    // Phone numbers ("+86 138...") of the demo accounts, when seeded.
    QStringList demoPhones() const;
    // Delivers the reminders that are due by the server's clock now; gives how many (tests call it
    // after moving a manual clock instead of waiting for the next look).
    int deliverDueReminders();

private:
    void publishUpdate(const QString &origin);

    struct Parts;
    std::unique_ptr<Parts> d;
};

} // namespace kelo::devserver
