#pragma once

#include <QString>

namespace kelo::devserver {

class Database;
class HttpRouter;
class ImService;
class SpaceService;

// Groups, invites and claim links under "/api/im/". An island's group is joined through its pending
// island's code (the same code the pairing uses); other groups get an invite code of their own.
void addGroupRoutes(HttpRouter &router, Database &db, ImService &im, SpaceService &spaces, const QString &inviteHost);

} // namespace kelo::devserver
