#pragma once

namespace kelo::devserver {

class GiftService;
class HttpRouter;
class MissionService;
class WalletLedger;

// The wallet, missions and gifts API. Every route works on the caller's own wallet, or on an island
// the caller is a member of; nothing takes a user number from the request.
void addShellRoutes(HttpRouter &router, WalletLedger &wallet, MissionService &missions, GiftService &gifts);

} // namespace kelo::devserver
