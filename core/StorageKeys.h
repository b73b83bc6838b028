#pragma once

#include <QString>

// The keys of LocalStorage. Each carries a version suffix; where an older version exists, the reader
// deletes the older key.
namespace kelo::core {

// The session as JSON (its tokens are kept in the OS keychain, not in the storage file).
inline constexpr char AUTH_SESSION_STORAGE_KEY[] = "quorel.auth.session.v2";
inline constexpr char AUTH_SESSION_LEGACY_STORAGE_KEY[] = "quorel.auth.session.v1"; // deleted when read
// "dev" or "prod": the environment chosen in the debug tools.
inline constexpr char ENVIRONMENT_STORAGE_KEY[] = "@kelo/debug_network_env_v1";
// The cached launch configuration as JSON, per user number or "anon".
inline constexpr char LAUNCH_RESULT_STORAGE_PREFIX[] = "@kelo/launch_result_v1:";
// "granted".
inline constexpr char PRIVACY_CONSENT_STORAGE_KEY[] = "@kelo/privacy_consent_v1";
// "granted", per user number or "anon".
inline constexpr char AI_CONSENT_STORAGE_PREFIX[] = "@ai_consent_v1:";
// "app-" and a random UUID.
inline constexpr char INSTALL_ID_STORAGE_KEY[] = "kelo.im.installId";
// "dismissed", per user number or "anon" (phones only).
inline constexpr char PUSH_BANNER_DISMISSED_STORAGE_PREFIX[] = "@push_banner_dismissed_v1:";
// "opened".
inline constexpr char GIFT_ENTRY_OPENED_STORAGE_KEY[] = "@kelo/gift_entry_opened_v1";
// Costumes saved on this device until the service reflects them.
inline constexpr char COSTUME_FALLBACK_STORAGE_KEY[] = "@kelo/costume_fallback_v1";
// The costume the editor last started from; followed by a per-user, per-target, per-island suffix.
inline constexpr char COSTUME_EDITOR_INITIAL_STORAGE_PREFIX[] = "@kelo/costume_editor_initial_v1";

// Unsent composer texts as a JSON object (conversation id -> text), per user number. Never kept
// while signed out.
inline constexpr char CHAT_DRAFTS_STORAGE_PREFIX[] = "@kelo/chat_drafts_v1:";
// Texts sent but not yet accepted by the service (queued, in flight or failed), per user number.
inline constexpr char UNSENT_TEXTS_STORAGE_PREFIX[] = "@kelo/unsent_texts_v1:";

// A per-user key: the prefix followed by the user number, or "anon" when signed out.
inline QString perUserStorageKey(const char *prefix, const QString &userNo)
{
    return QString::fromLatin1(prefix) + (userNo.isEmpty() ? QStringLiteral("anon") : userNo);
}

} // namespace kelo::core
