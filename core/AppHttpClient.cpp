/*
 * Builds the HTTP client's options from captured references. The base URL and common query are
 * read afresh at each call, not once, so the references must outlive the options.
 */
#include "core/AppHttpClient.h"

#include "core/CommonQuery.h"
#include "core/Environment.h"
#include "core/analytics/ErrorReporting.h"

namespace kelo::core {

HttpClientOptions appHttpClientOptions(EnvironmentHolder &environment, CommonQuery &commonQuery, Analytics &analytics,
    AuthErrorHandler &authErrors, std::function<QString()> accessToken, QNetworkAccessManager *network)
{
    HttpClientOptions options;
    options.baseUrl = [&environment] { return environment.resolveApiBaseUrl(); };
    options.accessToken = std::move(accessToken);
    options.baseQuery = [&commonQuery] { return commonQuery.getBaseQuery(); };
    // The status code is ignored; notify does nothing until the sign-out slot is filled.
    options.onAuthError = [&authErrors](int) { authErrors.notify(); };
    options.onRequestSettled
        = [&analytics](const RequestReport &report) { reportApiRequestSettled(analytics, report); };
    options.network = network;
    return options;
}

} // namespace kelo::core
