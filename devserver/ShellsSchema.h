#pragma once

namespace kelo::devserver {

// The schema step that adds shells: wallets and their journal, the island agents' wallets, mission
// activity and credits, the gift catalogue, gift records and transfers to an agent.
extern const char *const kShellsMigration;

} // namespace kelo::devserver
