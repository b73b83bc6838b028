#pragma once

#include <QString>

namespace kelo::devserver {

class Clock;
class Database;
class HttpRouter;
class ImService;
class TokenService;
struct ServerSettings;

// Uploads by signed form: the signature request ("/api/attachment/oss/signature") and the service's own
// storage endpoint ("/storage"), which checks the form's policy and signature and serves stored objects.
struct UploadDeps {
    Database &db;
    ImService &im;
    TokenService &tokens;
    const Clock &clock;
    const ServerSettings &settings;
    QString origin; // "http://127.0.0.1:PORT"
};

void addUploadRoutes(HttpRouter &router, UploadDeps deps);

// Whether an object key is a plain relative path that stays inside the storage folder.
bool isSafeObjectKey(const QString &key);

} // namespace kelo::devserver
