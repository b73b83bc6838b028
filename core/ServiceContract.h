#pragma once

// What the client relies on the Kelo service to do, as the codes and names the client acts on.
//
// - Every HTTPS answer is the envelope { code, message, data }; code 0 is success, anything else a
//   refusal raised as ApiResponseError (see HttpClient.h). Records are validated by the schemas in
//   core/records/.
// - Access tokens are JSON Web Tokens whose `sub` claim is the user number. An expired or invalid
//   token is answered with 401 (HTTP status or envelope code); a refused refresh token with 400.
// - Within a conversation every accepted message gets a `conversationSeq` greater than any before
//   it; pages say with `hasMore` whether more exist.
// - A send repeated under the same client message id is accepted once and then carries
//   `deduplicated` true.
// - A recall more than two minutes after `serverReceivedAt` is refused with 43001.
// - Wallet and gift refusals carry the codes 42001 to 42011.
// - A pairing stays "PENDING" until the partner joins and is then "MATCHED".
// - The agent is an ordinary participant of type "AI_AGENT"; a decision not to reply is announced by
//   the event "ASSISTANT_REPLY_SKIPPED".
// - The WebSocket greets an accepted connection with a "ready" frame and pushes an "im.outbox" event
//   for every accepted, edited or recalled message, created conversation and added or departed
//   participant.
namespace kelo::core {

// Envelope codes.
inline constexpr int API_CODE_SUCCESS = 0;
inline constexpr int API_CODE_UNAUTHORIZED = 401; // the session is no longer valid
inline constexpr int API_CODE_REFRESH_REFUSED = 400; // from the token refresh call
inline constexpr int API_CODE_RECALL_WINDOW_PASSED = 43001; // from recalling a message

// Envelope codes of wallet and gift calls.
struct WalletErrorCodes {
    int INSUFFICIENT_BALANCE = 42001;
    int REQUEST_CONFLICT = 42002;
    int SPACE_NOT_FOUND = 42003;
    int NOT_ISLAND_MEMBER = 42004;
    int AGENT_NOT_FOUND = 42005;
    int INVALID_AMOUNT = 42006;
    int TRANSFER_DISABLED = 42007;
    int GIFT_DISABLED = 42008;
    int GIFT_SKU_INVALID = 42009;
    int GIFT_COOLDOWN = 42010;
    int GIFT_DAILY_LIMIT = 42011;
};
inline constexpr WalletErrorCodes WALLET_ERROR_CODES {};

// True for the codes 42001 to 42011.
constexpr bool isWalletErrorCode(int code)
{
    return code >= WALLET_ERROR_CODES.INSUFFICIENT_BALANCE && code <= WALLET_ERROR_CODES.GIFT_DAILY_LIMIT;
}

// Island card statuses.
inline constexpr char SPACE_STATUS_PENDING[] = "PENDING";
inline constexpr char SPACE_STATUS_MATCHED[] = "MATCHED";

// Participant types.
inline constexpr char PARTICIPANT_TYPE_USER[] = "USER";
inline constexpr char PARTICIPANT_TYPE_AI_AGENT[] = "AI_AGENT";

// Event types and frame names of the realtime service.
inline constexpr char EVENT_ASSISTANT_REPLY_SKIPPED[] = "ASSISTANT_REPLY_SKIPPED";
inline constexpr char WS_FRAME_READY[] = "ready";
inline constexpr char WS_FRAME_IM_OUTBOX[] = "im.outbox";

// How long after `serverReceivedAt` the service accepts a recall.
inline constexpr int RECALL_WINDOW_MS = 2 * 60 * 1000;

} // namespace kelo::core
