/*
 * Gives QML one island's gift records, page by page, from the GiftRecordsSource's fetch function.
 * reload() clears the list, bumps a generation counter and asks for page 0; loadMore() asks for
 * the page after the last applied one when canLoadMore() allows it. Each fetch runs as a detached
 * coroutine and afterwards checks that the model still exists and that no reload came in between.
 * Only then does apply() merge the page and update the total and the paging flags. Every state
 * change emits changed().
 */
#include "chat/gifts/GiftRecordsModel.h"

#include "shell/Async.h"
#include "shell/QmlSingleton.h"

#include <QSet>
#include <QVariantMap>
#include <cmath>
#include <utility>

namespace kelo::chat {

GiftRecordsSource::GiftRecordsSource(Fetch fetch, QObject *parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
{
}

GiftRecordsSource *GiftRecordsSource::create(QQmlEngine *, QJSEngine *js)
{
    return kelo::qmlSingletonFrom<GiftRecordsSource>(js);
}

QCoro::Task<core::GiftRecordsResult> GiftRecordsSource::fetch(QString spaceNo, int page, int size) const
{
    return m_fetch(std::move(spaceNo), page, size);
}

GiftRecordsModel::GiftRecordsModel(QObject *parent)
    : QObject(parent)
{
}

GiftRecordsModel::GiftRecordsModel(const GiftRecordsSource &source, QObject *parent)
    : QObject(parent)
    , m_source(&source)
{
}

// In QML the source is usually not given in the constructor, so it is taken from the engine's
// singleton here before the first load.
void GiftRecordsModel::componentComplete()
{
    if (m_source == nullptr) {
        if (QQmlEngine *engine = qmlEngine(this)) {
            m_source = kelo::qmlSingletonFrom<GiftRecordsSource>(engine);
        }
    }
    reload();
}

void GiftRecordsModel::setSpaceNo(const QString &spaceNo)
{
    // Setting the same island again does nothing and keeps the loaded pages.
    if (spaceNo == m_spaceNo) {
        return;
    }
    m_spaceNo = spaceNo;
    emit spaceNoChanged();
    // Before componentComplete() there may be no source yet; componentComplete() then does the
    // first load.
    if (m_source) {
        reload();
    }
}

void GiftRecordsModel::setPageSize(int size)
{
    // Zero or negative sizes are ignored. A new size does not reload; it applies to the next page
    // asked for and to the short-page check.
    if (size > 0 && size != m_pageSize) {
        m_pageSize = size;
        emit changed();
    }
}

bool GiftRecordsModel::canLoadMore() const
{
    return m_answered && !m_loading && !m_complete && !m_exhausted && m_records.size() < m_total;
}

void GiftRecordsModel::reload()
{
    // The new generation makes any fetch still running for the old list drop its answer when it
    // returns.
    ++m_generation;
    m_records.clear();
    m_total = 0;
    m_lastPage = -1;
    m_answered = false;
    m_exhausted = false;
    m_complete = false;
    m_loading = false;
    emit changed();
    if (!m_spaceNo.isEmpty()) {
        load(0);
    }
}

void GiftRecordsModel::loadMore()
{
    if (canLoadMore()) {
        load(m_lastPage + 1);
    }
}

void GiftRecordsModel::load(int page)
{
    if (!m_source) {
        return;
    }
    m_loading = true;
    emit changed();
    // The values are passed as coroutine parameters, so they are copied into the coroutine frame
    // and stay valid after load() returns. The weak pointer to m_alive expires when the model is
    // destroyed.
    kelo::startDetached(
        [](GiftRecordsModel *self, std::weak_ptr<bool> alive, const GiftRecordsSource *source, quint64 generation,
            QString spaceNo, int page, int size) -> QCoro::Task<> {
            std::optional<core::GiftRecordsResult> result;
            try {
                result = co_await source->fetch(spaceNo, page, size);
            } catch (...) {
                // A failed fetch applies nothing; loading still ends and changed() is emitted, so
                // the records already shown stay.
                result.reset();
            }
            if (alive.expired() || self->m_generation != generation) {
                co_return;
            }
            self->m_loading = false;
            if (result) {
                self->apply(generation, page, *result);
            }
            emit self->changed();
        }(this, m_alive, m_source, m_generation, m_spaceNo, page, m_pageSize),
        [](std::exception_ptr) {});
}

void GiftRecordsModel::apply(quint64, int page, const core::GiftRecordsResult &result)
{
    QSet<qint64> seen;
    // Later pages skip ids already listed, because offset pages shift when new gifts arrive; page
    // 0 starts the list afresh.
    if (page > 0) {
        for (const QVariant &r : std::as_const(m_records)) {
            seen.insert(r.toMap().value(QStringLiteral("id")).toLongLong());
        }
    } else {
        m_records.clear();
    }
    int added = 0;
    for (const core::GiftRecord &r : result.records) {
        // Ids arrive as doubles and are rounded to integers, so the same record always gives the
        // same key.
        const qint64 id = std::llround(r.id);
        if (seen.contains(id)) {
            continue;
        }
        seen.insert(id);
        QVariantMap row {{QStringLiteral("id"), id}, {QStringLiteral("fromUserId"), r.fromUserId},
            {QStringLiteral("fromDisplayName"), r.fromDisplayName.value_or(QString())},
            {QStringLiteral("skuCode"), r.skuCode}, {QStringLiteral("skuNameZh"), r.skuNameZh},
            {QStringLiteral("skuNameEn"), r.skuNameEn}, {QStringLiteral("priceShells"), r.priceShells},
            {QStringLiteral("createdAt"), r.createdAt}};
        m_records.append(row);
        ++added;
    }
    m_answered = true;
    // A NaN, infinite or negative total counts as 0, which makes canLoadMore() false.
    m_total = std::isfinite(result.total) ? int(std::max(0.0, result.total)) : 0;
    m_lastPage = page;
    // An empty page, or one that brought nothing new, ends the paging; so does a short page.
    m_exhausted = added == 0 && page > 0;
    // With pageSize 30, a page of 12 records marks the list complete, even when the total says
    // more exist.
    m_complete = result.records.isEmpty() || result.records.size() < m_pageSize;
}

} // namespace kelo::chat
