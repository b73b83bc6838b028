#pragma once

#include "core/AuthErrorHandler.h"
#include "core/HttpClient.h"

#include <QString>
#include <functional>

class QNetworkAccessManager;

// How the application wires its one HTTP client: the current environment's address, the session's
// token, the common query, sign-out on 401 and failure reports to analytics.
namespace kelo::core {

class Analytics;
class CommonQuery;
class EnvironmentHolder;

// The options of the application's HTTP client. Every reference must outlive the client.
//   baseUrl          the current environment's API origin, read at every request
//   accessToken      the session's access token (empty when signed out)
//   baseQuery        the common query, with the device identifier once known
//   onAuthError      authErrors.onUnauthorized, when set
//   onRequestSettled failures only: "app_api_request_fail" through the non-throwing safeTrack
HttpClientOptions appHttpClientOptions(EnvironmentHolder &environment, CommonQuery &commonQuery, Analytics &analytics,
    AuthErrorHandler &authErrors, std::function<QString()> accessToken, QNetworkAccessManager *network = nullptr);

} // namespace kelo::core
