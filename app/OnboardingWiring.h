#pragma once

#include "features/onboarding/OnboardingServices.h"

namespace kelo::core {
class Analytics;
class HttpClient;
} // namespace kelo::core
namespace kelo::session {
class AuthStore;
}
namespace kelo::frame {
class Router;
class ScreenRegistry;
} // namespace kelo::frame
namespace kelo::messaging {
class GroupCountStore;
}
namespace kelo::i18n {
class I18n;
}
namespace kelo::ui {
class AlertDialogStore;
class InviteShare;
} // namespace kelo::ui

namespace kelo::app {

// What the onboarding screens reach: the island service's pairing requests, the session's island
// list, the router, the island count, analytics, texts, the alert dialog and invite sharing.
struct OnboardingDeps {
    core::HttpClient &http;
    session::AuthStore &auth;
    frame::Router &router;
    messaging::GroupCountStore &groups;
    core::Analytics &analytics;
    const i18n::I18n &i18n;
    ui::AlertDialogStore &alerts;
    ui::InviteShare &share;
};

// The role screen, the invite wizard, join and claim.
void registerOnboardingScreens(frame::ScreenRegistry &screens);

// Every dependency must outlive the services built from these options.
onboarding::OnboardingServices::Options onboardingOptions(OnboardingDeps deps);

} // namespace kelo::app
