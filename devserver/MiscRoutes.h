#pragma once

#include <QJsonObject>

namespace kelo::devserver {

class Clock;
class Database;
class HttpRouter;

// Liveness (/health), the launch configuration, feedback and the account profile.
void addMiscRoutes(HttpRouter &router, Database &db, const Clock &clock, QJsonObject launchConfig);

} // namespace kelo::devserver
