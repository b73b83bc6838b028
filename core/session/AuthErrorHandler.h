#pragma once

#include <functional>

// The holder the HTTP client calls when an answer says the session is no longer valid (401). It is
// created before the HTTP client; the auth store fills its slot when it is created.
namespace kelo::session {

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

} // namespace kelo::session
