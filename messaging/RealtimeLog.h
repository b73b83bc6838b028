#pragma once

#include <QLoggingCategory>

// The realtime connection's log: connects, ready, closes with their code, backoff and the reason
// for every reconnect. Never a token.
Q_DECLARE_LOGGING_CATEGORY(lcRealtime)
