#pragma once

namespace kelo::devserver {

class HttpRouter;
class ReminderService;

// A conversation's reminders: list, pause or resume, delete; and the caller's ringing alarms.
void addReminderRoutes(HttpRouter &router, ReminderService &reminders);

} // namespace kelo::devserver
