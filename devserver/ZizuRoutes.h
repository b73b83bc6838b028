#pragma once

namespace kelo::devserver {

class HttpRouter;
class ZizuService;

// The island's personality reading (read, start) and the gameplay events clients report.
void addZizuRoutes(HttpRouter &router, ZizuService &zizu);

} // namespace kelo::devserver
