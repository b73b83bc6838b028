#pragma once

#include <functional>

namespace kelo::core {

// The holder the HTTP client calls when an answer says the session is no longer valid (401). It is
// created before the HTTP client; the auth store fills its slot once it exists. Empty until then (a
// 401 then changes nothing).
struct AuthErrorHandler {
    std::function<void()> onUnauthorized;

    // What the HTTP client's onAuthError calls.
    void notify() const
    {
        if (onUnauthorized) {
            onUnauthorized();
        }
    }
};

} // namespace kelo::core
