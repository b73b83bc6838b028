#pragma once

#include <QObject>
#include <functional>
#include <optional>

namespace kelo::app {

// The number of islands the route guard and the start-up overlay wait for: unknown until fetched,
// `fetched` while a fetch ran or runs, `error` when the last one failed. The fetch itself is handed
// in; a retry clears `fetched` so the guard asks again.
class IslandCountSource : public QObject {
    Q_OBJECT

public:
    // Starts a fetch and calls `done` once with the count, or with nothing when it failed.
    using FetchFn = std::function<void(std::function<void(std::optional<int> count)> done)>;

    explicit IslandCountSource(FetchFn fetch, QObject *parent = nullptr);

    std::optional<int> groupCount() const { return m_count; }
    bool fetched() const { return m_fetched; }
    bool error() const { return m_error; }

    // Does nothing while a fetch is done or running.
    void fetch();
    void retry();
    // Forgets the count (sign-out).
    void invalidate();

signals:
    void changed();

private:
    FetchFn m_fetch;
    std::optional<int> m_count;
    bool m_fetched = false;
    bool m_error = false;
    int m_generation = 0;
};

} // namespace kelo::app
