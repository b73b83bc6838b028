#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

// Small function types the frame takes from the composition root, so that every piece can be built
// and tested without the rest of the program.
namespace kelo::frame {

// Records one analytics event; must never throw (the application hands in a safe tracker).
using TrackFn = std::function<void(const QString &name, const QJsonObject &properties)>;

// Milliseconds since the epoch (tests hand in a clock they move by hand).
using ClockFn = std::function<qint64()>;

// The session's three states, as the session store names them.
inline constexpr char AUTH_STATUS_LOADING[] = "loading";
inline constexpr char AUTH_STATUS_AUTHED[] = "authed";
inline constexpr char AUTH_STATUS_ANON[] = "anon";

} // namespace kelo::frame
