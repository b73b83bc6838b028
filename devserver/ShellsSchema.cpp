#include "devserver/ShellsSchema.h"

namespace kelo::devserver {

// Balances can never go below zero (the CHECK makes a racing debit fail instead of overdrawing).
// Idempotency lives in the unique keys: one gift or transfer per (sender, request id), one mission
// credit per (user, mission, period, pair).
const char *const kShellsMigration = R"sql(
CREATE TABLE wallets (
  user_no TEXT PRIMARY KEY,
  balance INTEGER NOT NULL CHECK (balance >= 0),
  updated_at INTEGER NOT NULL
);
CREATE TABLE wallet_journal (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_no TEXT NOT NULL,
  delta INTEGER NOT NULL,
  reason TEXT NOT NULL,
  ref TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX wallet_journal_user ON wallet_journal (user_no);
CREATE TABLE agent_wallets (
  space_no TEXT PRIMARY KEY,
  balance INTEGER NOT NULL CHECK (balance >= 0),
  updated_at INTEGER NOT NULL
);
CREATE TABLE island_activity (
  space_no TEXT NOT NULL,
  day TEXT NOT NULL,
  user_no TEXT NOT NULL,
  PRIMARY KEY (space_no, day, user_no)
);
CREATE TABLE mission_credits (
  user_no TEXT NOT NULL,
  code TEXT NOT NULL,
  period_key TEXT NOT NULL,
  pair_key TEXT NOT NULL,
  space_no TEXT NOT NULL,
  reward INTEGER NOT NULL,
  day TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (user_no, code, period_key, pair_key)
);
CREATE INDEX mission_credits_space ON mission_credits (space_no, user_no, day);
CREATE TABLE gift_skus (
  code TEXT PRIMARY KEY,
  name_zh TEXT NOT NULL,
  name_en TEXT NOT NULL,
  price_shells INTEGER NOT NULL CHECK (price_shells > 0),
  icon_url TEXT,
  sort_order INTEGER NOT NULL,
  active INTEGER NOT NULL DEFAULT 1
);
INSERT INTO gift_skus (code, name_zh, name_en, price_shells, sort_order) VALUES ('SHRIMP', '小虾', 'Shrimp', 10, 1);
INSERT INTO gift_skus (code, name_zh, name_en, price_shells, sort_order) VALUES ('FISH', '小鱼', 'Fish', 20, 2);
INSERT INTO gift_skus (code, name_zh, name_en, price_shells, sort_order) VALUES ('CRAB', '螃蟹', 'Crab', 30, 3);
CREATE TABLE gift_records (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  space_no TEXT NOT NULL,
  from_user_no TEXT NOT NULL,
  from_display_name TEXT,
  sku_code TEXT NOT NULL,
  sku_name_zh TEXT NOT NULL,
  sku_name_en TEXT NOT NULL,
  price_shells INTEGER NOT NULL,
  request_id TEXT NOT NULL,
  day TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE (from_user_no, request_id)
);
CREATE INDEX gift_records_space ON gift_records (space_no, id);
CREATE INDEX gift_records_sender ON gift_records (from_user_no, space_no, created_at);
CREATE TABLE agent_transfers (
  journal_id TEXT PRIMARY KEY,
  user_no TEXT NOT NULL,
  request_id TEXT NOT NULL,
  space_no TEXT NOT NULL,
  amount INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE (user_no, request_id)
)
)sql";

} // namespace kelo::devserver
