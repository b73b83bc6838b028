/*
 * Tracks one count with a generation number. Each fetch takes the next generation, and its result
 * is applied only while that generation is current and the object still exists, so invalidate
 * turns a running fetch's result into a no-op.
 */
#include "IslandCountSource.h"

#include <QPointer>

namespace kelo::app {

IslandCountSource::IslandCountSource(FetchFn fetch, QObject *parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
{
}

void IslandCountSource::fetch()
{
    if (m_fetched || !m_fetch) {
        return;
    }
    m_fetched = true;
    const int generation = ++m_generation;
    emit changed();
    QPointer<IslandCountSource> self(this);
    m_fetch([self, generation](std::optional<int> count) {
        if (!self || self->m_generation != generation) {
            return; // invalidated meanwhile
        }
        // A failure keeps the last count: a count of 3 followed by a failed fetch leaves
        // groupCount at 3, with error true.
        self->m_error = !count;
        if (count) {
            self->m_count = count;
        }
        emit self->changed();
    });
}

void IslandCountSource::retry()
{
    m_error = false;
    m_fetched = false;
    emit changed();
}

void IslandCountSource::invalidate()
{
    ++m_generation;
    m_count.reset();
    m_error = false;
    m_fetched = false;
    emit changed();
}

} // namespace kelo::app
