/*
 * Lists analytics event names as char-array constants in kelo::core::AnalyticsEvent, grouped by
 * app area, plus the debug ping kept outside that namespace and a set declared to hold every
 * catalogue name. Each value is its constant's name in lower snake case, e.g. AppConsentShow is
 * "app_consent_show", and starts with its area prefix: app_, login_, onboarding_, chat_ or me_.
 * The header states that the set holds every name, so a new constant here belongs in it too.
 */
#pragma once

#include <QSet>
#include <QString>

// The catalogue of analytics event names. Every event site uses one of these (the debug tools'
// "debug_ping" is the one event outside it).
namespace kelo::core::AnalyticsEvent {

// App frame and errors
inline constexpr char AppInteractiveReady[] = "app_interactive_ready";
// The _show and _result suffixes recur across sections as paired names, as with app_consent_show
// and app_consent_result.
inline constexpr char AppConsentShow[] = "app_consent_show";
inline constexpr char AppConsentResult[] = "app_consent_result";
inline constexpr char AppBootstrapSettled[] = "app_bootstrap_settled";
// The strings reach the sink unchanged through track, so editing a value renames that event
// wherever its constant is used.
inline constexpr char AppApiRequestFail[] = "app_api_request_fail";
inline constexpr char AppJsError[] = "app_js_error";
// These two names differ only in their last word; every value must stay distinct, since a QSet
// keeps just one copy of a duplicate.
inline constexpr char AppPushPermissionResult[] = "app_push_permission_result";
inline constexpr char AppPushPermissionStatus[] = "app_push_permission_status";
inline constexpr char AppPushArrive[] = "app_push_arrive";
inline constexpr char AppPushClick[] = "app_push_click";
// A show/leave pair, unlike the show/result pairs around it.
inline constexpr char AppPageShow[] = "app_page_show";
inline constexpr char AppPageLeave[] = "app_page_leave";
inline constexpr char AppPushBannerShow[] = "app_push_banner_show";
inline constexpr char AppPushBannerClick[] = "app_push_banner_click";
inline constexpr char AppPushBannerClose[] = "app_push_banner_close";
inline constexpr char AppAlarmSynced[] = "app_alarm_synced";
inline constexpr char AppAlarmAuthResult[] = "app_alarm_auth_result";

// Sign-in
inline constexpr char LoginPageShow[] = "login_page_show";
// Every sign-in name starts with login_, the OTP and account-selection steps included.
inline constexpr char LoginOtpPageShow[] = "login_otp_page_show";
inline constexpr char LoginOtpSendClick[] = "login_otp_send_click";
inline constexpr char LoginOtpSendResult[] = "login_otp_send_result";
inline constexpr char LoginOtpVerifyClick[] = "login_otp_verify_click";
inline constexpr char LoginOtpVerifyResult[] = "login_otp_verify_result";
inline constexpr char LoginSuccess[] = "login_success";
inline constexpr char LoginDispatch[] = "login_dispatch";
inline constexpr char LoginAccountSelectShow[] = "login_account_select_show";
inline constexpr char LoginAccountSelectPick[] = "login_account_select_pick";

// Onboarding
inline constexpr char OnboardingRoleShow[] = "onboarding_role_show";
inline constexpr char OnboardingRoleSelect[] = "onboarding_role_select";
// After the onboarding_ prefix, the step_, pair_, invite_, join_ and claim_ groups add a second
// stem.
inline constexpr char OnboardingStepShow[] = "onboarding_step_show";
inline constexpr char OnboardingStepNext[] = "onboarding_step_next";
inline constexpr char OnboardingNicknameInput[] = "onboarding_nickname_input";
inline constexpr char OnboardingAvatarClaim[] = "onboarding_avatar_claim";
inline constexpr char OnboardingPairCreate[] = "onboarding_pair_create";
inline constexpr char OnboardingPairStatusPoll[] = "onboarding_pair_status_poll";
inline constexpr char OnboardingInviteShare[] = "onboarding_invite_share";
inline constexpr char OnboardingInviteCopy[] = "onboarding_invite_copy";
inline constexpr char OnboardingPairRestart[] = "onboarding_pair_restart";
inline constexpr char OnboardingPairCompleted[] = "onboarding_pair_completed";
inline constexpr char OnboardingJoinShow[] = "onboarding_join_show";
inline constexpr char OnboardingJoinCodePrefill[] = "onboarding_join_code_prefill";
inline constexpr char OnboardingJoinSubmit[] = "onboarding_join_submit";
inline constexpr char OnboardingJoinResult[] = "onboarding_join_result";
inline constexpr char OnboardingClaimShow[] = "onboarding_claim_show";
inline constexpr char OnboardingClaimNicknameInput[] = "onboarding_claim_nickname_input";
inline constexpr char OnboardingClaimEnterClick[] = "onboarding_claim_enter_click";
inline constexpr char OnboardingClaimResult[] = "onboarding_claim_result";
inline constexpr char OnboardingSwitchAccountResult[] = "onboarding_switch_account_result";

// Chat
inline constexpr char ChatConversationListShow[] = "chat_conversation_list_show";
inline constexpr char ChatConversationAddClick[] = "chat_conversation_add_click";
// Every chat name starts with chat_, followed by a subject stem such as conversation_, message_,
// image_, voice_ or ws_.
inline constexpr char ChatConversationEnter[] = "chat_conversation_enter";
inline constexpr char ChatConversationOpen[] = "chat_conversation_open";
inline constexpr char ChatMessageSendClick[] = "chat_message_send_click";
inline constexpr char ChatMessageSendResult[] = "chat_message_send_result";
inline constexpr char ChatMessageSendRetry[] = "chat_message_send_retry";
inline constexpr char ChatImagePick[] = "chat_image_pick";
inline constexpr char ChatImageUpload[] = "chat_image_upload";
inline constexpr char ChatVoiceRecord[] = "chat_voice_record";
inline constexpr char ChatVoiceUpload[] = "chat_voice_upload";
inline constexpr char ChatMessageReceived[] = "chat_message_received";
inline constexpr char ChatAiReplyArrived[] = "chat_ai_reply_arrived";
inline constexpr char ChatHistoryLoad[] = "chat_history_load";
inline constexpr char ChatMessageSyncFail[] = "chat_message_sync_fail";
inline constexpr char ChatSendEndpointMissing[] = "chat_send_endpoint_missing";
// The ws_ names follow the same area, subject, action order as the rest.
inline constexpr char ChatWsStatusChange[] = "chat_ws_status_change";
inline constexpr char ChatWsReconnectScheduled[] = "chat_ws_reconnect_scheduled";
inline constexpr char ChatFirstMeetCardShow[] = "chat_first_meet_card_show";
inline constexpr char ChatFirstMeetCardEntryClick[] = "chat_first_meet_card_entry_click";

// Me
inline constexpr char MeDesktopLinkCopy[] = "me_desktop_link_copy";
// The me_ section holds two names that share the me_desktop_ stem.
inline constexpr char MeDesktopEntryClick[] = "me_desktop_entry_click";

} // namespace kelo::core::AnalyticsEvent

namespace kelo::core {

// Every name of the catalogue.
extern const QSet<QString> KNOWN_ANALYTICS_EVENTS;

// The debug tools' ping, outside the catalogue.
inline constexpr char DEBUG_PING_EVENT[] = "debug_ping";

} // namespace kelo::core
