#pragma once

#include <QJsonArray>
#include <functional>

namespace kelo::devserver {

class Clock;
class Database;
class HttpRouter;
class TokenService;
struct ServerSettings;

// Sign-in with a phone number and the one-time code, token renewal and account deletion.
struct AuthDeps {
    Database &db;
    TokenService &tokens;
    const Clock &clock;
    const ServerSettings &settings;
    std::function<QJsonArray(const QString &userNo)> spacesOf; // the login answer's islands
    std::function<void(const QString &userNo)> closeAccount; // leaves islands, drops sockets
};

void addAuthRoutes(HttpRouter &router, AuthDeps deps);

// "86" + "13800000000" -> "+86 13800000000"; throws ApiError 400 for numbers that cannot be real.
QString normalisedPhone(const QString &areaCode, const QString &phoneNumber);

} // namespace kelo::devserver
