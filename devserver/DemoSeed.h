#pragma once

#include <QStringList>

namespace kelo::devserver {

class AgentRova;
class Database;
class ImService;
class SpaceService;

// Two demo accounts sharing a matched island with a little history, so the client can be tried at once.
// Returns their phone numbers ("+86 13800000001", ...). Running it again on the same database is harmless.
QStringList seedDemo(Database &db, SpaceService &spaces, ImService &im, AgentRova &rova);

} // namespace kelo::devserver
