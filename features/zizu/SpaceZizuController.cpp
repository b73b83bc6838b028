/*
 * Holds one island's reading as a small state machine in phase. load fetches the reading, a
 * pending answer starts a single-shot poll that fetches again, generate triggers a new reading,
 * and restart drops everything in flight. Every request runs as a detached coroutine that carries
 * the generation it started in. stop bumps m_generation, and a coroutine that resumes to another
 * generation or to a destroyed controller returns without touching state. ZizuServices only holds
 * the request functions those coroutines call.
 */
#include "features/zizu/SpaceZizuController.h"

#include "shell/Async.h"
#include "shell/QmlSingleton.h"

#include <QUrl>

namespace kelo::zizu {

namespace {

// The reading as sent with report: the raw image address, unfiltered, or JSON null when there is
// none.
QJsonObject toJson(const core::ZizuObj &z)
{
    return {{QStringLiteral("zizu_type"), z.zizu_type}, {QStringLiteral("reasoning"), z.reasoning},
        {QStringLiteral("zizu_description"), z.zizu_description},
        {QStringLiteral("roast_execution"), z.roast_execution}, {QStringLiteral("octopus_alias"), z.octopus_alias},
        {QStringLiteral("octopus_declaration"), z.octopus_declaration},
        {QStringLiteral("image_url"), z.image_url ? QJsonValue(*z.image_url) : QJsonValue(QJsonValue::Null)}};
}

} // namespace

ZizuServices::ZizuServices(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // The four requests are required up front, so the controller calls them without checking them.
    // The poll interval has a default and is not checked.
    if (!m_options.fetch || !m_options.trigger || !m_options.report || !m_options.upload) {
        qFatal("ZizuServices needs the fetch, trigger, report and upload requests");
    }
}

ZizuServices *ZizuServices::create(QQmlEngine *, QJSEngine *engine)
{
    return kelo::qmlSingletonFrom<ZizuServices>(engine);
}

SpaceZizuController::SpaceZizuController(QObject *parent)
    : QObject(parent)
{
    m_poll.setSingleShot(true);
    // Each timeout starts one poll in the generation current at that moment. The empty handler
    // drops any exception escaping the coroutine.
    connect(&m_poll, &QTimer::timeout, this,
        [this] { kelo::startDetached(runPoll(this, m_generation), [](std::exception_ptr) {}); });
}

SpaceZizuController::~SpaceZizuController() = default;

void SpaceZizuController::componentComplete()
{
    // load does nothing before this point, so the properties QML sets while building the object
    // start one fetch here rather than one per setter.
    m_complete = true;
    load();
}

void SpaceZizuController::setServices(ZizuServices *services)
{
    if (m_services == services) {
        return;
    }
    m_services = services;
    emit servicesChanged();
    load();
}

void SpaceZizuController::setSpaceNo(const QString &spaceNo)
{
    if (m_spaceNo == spaceNo) {
        return;
    }
    m_spaceNo = spaceNo;
    emit spaceNoChanged();
    load();
}

void SpaceZizuController::setConversationId(const QString &conversationId)
{
    // The conversation id only matters when a reading settles, so changing it does not reload.
    if (m_conversationId != conversationId) {
        m_conversationId = conversationId;
        emit conversationIdChanged();
    }
}

QString SpaceZizuController::safeImageUrl(const std::optional<QString> &url)
{
    if (!url) {
        return {};
    }
    // The address is trimmed and parsed strictly, and the scheme is compared lowercased, so an
    // upper-case HTTPS address passes. A data: or file: address fails because it has no host.
    const QUrl parsed(url->trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return {};
    }
    return parsed.toString();
}

QVariantMap SpaceZizuController::zizuForQml() const
{
    if (!m_zizu) {
        return {};
    }
    const core::ZizuObj &z = *m_zizu;
    // Unlike toJson, image_url here goes through safeImageUrl, so QML gets an empty string for a
    // rejected address.
    return {{QStringLiteral("zizu_type"), z.zizu_type}, {QStringLiteral("reasoning"), z.reasoning},
        {QStringLiteral("zizu_description"), z.zizu_description},
        {QStringLiteral("roast_execution"), z.roast_execution}, {QStringLiteral("octopus_alias"), z.octopus_alias},
        {QStringLiteral("octopus_declaration"), z.octopus_declaration},
        {QStringLiteral("image_url"), safeImageUrl(z.image_url)}};
}

void SpaceZizuController::set(const QString &phase, std::optional<core::ZizuObj> zizu, const QString &error)
{
    m_phase = phase;
    m_zizu = std::move(zizu);
    m_error = error;
    // changed is emitted on every call, even when nothing differs.
    emit changed();
}

void SpaceZizuController::stop()
{
    ++m_generation; // answers still on their way are dropped
    m_poll.stop();
    // The failure count starts over with each stop, so the polls of a new generation get all five
    // tries.
    m_failures = 0;
}

void SpaceZizuController::load()
{
    if (!m_complete || !m_services) {
        return;
    }
    stop();
    // Without an island the phase is idle and no request is made.
    if (m_spaceNo.isEmpty()) {
        set(QString::fromLatin1(ZIZU_IDLE), std::nullopt, {});
        return;
    }
    set(QString::fromLatin1(ZIZU_LOADING), std::nullopt, {});
    kelo::startDetached(runLoad(this, m_generation), [](std::exception_ptr) {});
}

QCoro::Task<> SpaceZizuController::runLoad(QPointer<SpaceZizuController> self, quint64 generation)
{
    std::optional<core::OnboardingInsightResult> result;
    try {
        result = co_await self->m_services->options().fetch(self->m_spaceNo);
    } catch (...) {
        // Not read: the person can start a reading.
    }
    if (!self || self->m_generation != generation) {
        co_return;
    }
    // Only SUCCESS and GENERATING count. A FAILED answer, any other status or a thrown fetch
    // leaves the picker idle, and a reading found on load is never reported.
    if (result && result->status == QLatin1String("SUCCESS")) {
        self->set(QString::fromLatin1(ZIZU_SUCCESS), result->zizu, {});
    } else if (result && result->status == QLatin1String("GENERATING")) {
        self->set(QString::fromLatin1(ZIZU_GENERATING), std::nullopt, {});
        self->schedulePoll();
    } else {
        self->set(QString::fromLatin1(ZIZU_IDLE), std::nullopt, {});
    }
}

void SpaceZizuController::schedulePoll()
{
    if (m_services) {
        // Without services no poll is scheduled, and the phase stays as it was.
        m_poll.start(m_services->options().pollIntervalMs);
    }
}

bool SpaceZizuController::settle(const core::OnboardingInsightResult &result)
{
    if (result.status == QLatin1String("SUCCESS")) {
        set(QString::fromLatin1(ZIZU_SUCCESS), result.zizu, {});
        // result.zizu may be empty even on SUCCESS, and then nothing is reported.
        if (!m_conversationId.isEmpty() && m_zizu) {
            // Only a reading completed here is reported; its failure changes nothing shown.
            kelo::startDetached(
                m_services->options().report(m_spaceNo, m_conversationId, toJson(*m_zizu)), [](std::exception_ptr) {});
        }
        return true;
    }
    if (result.status == QLatin1String("FAILED")) {
        set(QString::fromLatin1(ZIZU_FAILED), std::nullopt, result.error.value_or(QString()));
        return true;
    }
    // Any other status, such as GENERATING, leaves the state as it is, and the caller then polls
    // again.
    return false;
}

QCoro::Task<> SpaceZizuController::runPoll(QPointer<SpaceZizuController> self, quint64 generation)
{
    if (!self || !self->m_services) {
        co_return;
    }
    std::optional<core::OnboardingInsightResult> result;
    try {
        result = co_await self->m_services->options().fetch(self->m_spaceNo);
    } catch (...) {
    }
    if (!self || self->m_generation != generation) {
        co_return;
    }
    // Only thrown fetches count as failures, and only in a row, because any answer resets the
    // count. At the default 2000 ms interval, five failures in a row mark the reading failed, with
    // an empty error, after about ten seconds plus the request times.
    if (!result) {
        if (++self->m_failures >= ZIZU_MAX_POLL_FAILURES) {
            self->set(QString::fromLatin1(ZIZU_FAILED), std::nullopt, {});
        } else {
            self->schedulePoll();
        }
        co_return;
    }
    self->m_failures = 0;
    if (!self->settle(*result)) {
        self->schedulePoll();
    }
}

void SpaceZizuController::generate(const QStringList &urls)
{
    if (!m_services || m_spaceNo.isEmpty()) {
        return;
    }
    // generate does not wait for componentComplete. It stops whatever load or poll is running
    // before the trigger.
    stop();
    set(QString::fromLatin1(ZIZU_GENERATING), std::nullopt, {});
    kelo::startDetached(runGenerate(this, m_generation, urls), [](std::exception_ptr) {});
}

QCoro::Task<> SpaceZizuController::runGenerate(QPointer<SpaceZizuController> self, quint64 generation, QStringList urls)
{
    std::optional<core::OnboardingInsightResult> result;
    try {
        result = co_await self->m_services->options().trigger(self->m_spaceNo, urls);
    } catch (...) {
    }
    if (!self || self->m_generation != generation) {
        co_return;
    }
    // A failed trigger is final: unlike a failed poll, it is not retried.
    if (!result) {
        self->set(QString::fromLatin1(ZIZU_FAILED), std::nullopt, {});
        co_return;
    }
    if (!self->settle(*result)) {
        self->schedulePoll();
    }
}

void SpaceZizuController::restart()
{
    // The reading is cleared and no request is made; a later load or generate starts again.
    stop();
    set(QString::fromLatin1(ZIZU_IDLE), std::nullopt, {});
}

} // namespace kelo::zizu
