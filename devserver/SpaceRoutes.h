#pragma once

namespace kelo::devserver {

class HttpRouter;
class SpaceService;

// "/api/spaces" and "/api/pairings": the island list, pairing, leaving, profiles, the private agent chat.
void addSpaceRoutes(HttpRouter &router, SpaceService &spaces);

} // namespace kelo::devserver
