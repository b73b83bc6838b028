#pragma once

namespace kelo::devserver {

class HttpRouter;
class OffsetClock;
class ReminderService;

// Only with --test-clock-control (end-to-end tests): POST /api/test/clock/advance {ms} moves the
// service's clock forward and delivers what became due. The server listens on loopback only.
void addTestClockRoutes(HttpRouter &router, OffsetClock &clock, ReminderService &reminders);

} // namespace kelo::devserver
