#include "messaging/RealtimeLog.h"

// Info and above by default: a line per connection change, nothing per heartbeat.
Q_LOGGING_CATEGORY(lcRealtime, "kelo.messaging.realtime", QtInfoMsg)
