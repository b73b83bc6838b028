#pragma once

namespace kelo::devserver {

class GroupService;
class HttpRouter;
class ImService;

// "/api/im/...": endpoints, the inbox, message pages, sends, recall, read marks, participants.
void addImRoutes(HttpRouter &router, ImService &im);

} // namespace kelo::devserver
