/*
 * Builds the query parameters sent with every request from raw build inputs, keeps them in a
 * CommonQuery object, and later adds a device identifier through a retrying coroutine.
 * buildCommonQueryParams normalises each input with the trimming and default helpers, and
 * initialForThisBuild feeds it this build's settings. initDeviceIdQueryParam asks a source
 * repeatedly, with growing delays, and replaces the whole query once an identifier arrives.
 * m_looking stops a second loop from starting while one is waiting.
 */
#include "core/CommonQuery.h"

#include <QCoroTimer>
#include <QLocale>
#include <QPointer>
#include <cmath>
#include <kelo/BuildSettings.h>

namespace kelo::core {

namespace {

QString trimmedText(const QJsonValue &value)
{
    // Numbers, null and undefined all give empty text here, so the caller's default or omission
    // applies to them.
    return value.isString() ? value.toString().trimmed() : QString();
}

QString orDefault(const QString &text, const char *fallback)
{
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

} // namespace

QueryParams buildCommonQueryParams(const CommonQueryInput &input)
{
    QueryParams query;
    query.insert(QStringLiteral("channel"), orDefault(trimmedText(input.channel), "dev"));
    query.insert(QStringLiteral("version"), orDefault(trimmedText(input.version), "0.0.0"));

    QString build;
    // A number keeps its integer part, so 150.9 gives "150". A non-finite number falls to the text
    // branch, which gives empty text and then the default "0".
    if (input.build.isDouble() && std::isfinite(input.build.toDouble())) {
        build = QString::number(static_cast<qint64>(std::trunc(input.build.toDouble())));
    } else {
        build = trimmedText(input.build);
    }
    query.insert(QStringLiteral("build"), orDefault(build, "0"));

    const QString platform = trimmedText(input.platform).toLower();
    // The desktop build passes "web", which fails this test, so no platform parameter is sent.
    if (platform == QLatin1String("ios") || platform == QLatin1String("android")) {
        query.insert(QStringLiteral("platform"), platform);
    }
    const QString flavor = trimmedText(input.flavor);
    if (!flavor.isEmpty()) {
        query.insert(QStringLiteral("flavor"), flavor);
    }
    const QString apiLang = input.apiLang.trimmed();
    if (!apiLang.isEmpty()) {
        query.insert(QStringLiteral("api_lang"), apiLang);
    }
    const QString deviceId = trimmedText(input.deviceId);
    if (!deviceId.isEmpty()) {
        query.insert(QStringLiteral("deviceId"), deviceId);
    }
    return query;
}

QString systemApiLang()
{
    // value(0) gives an empty string when the system lists no languages, and the parameter is then
    // left out.
    return QLocale::system().uiLanguages().value(0);
}

QueryParams CommonQuery::initialForThisBuild()
{
    CommonQueryInput input;
    input.version = QString::fromUtf8(build::kFrontendVersion);
    input.build = QString::fromUtf8(build::kBuildNumber);
    input.platform = QStringLiteral("web");
    input.apiLang = systemApiLang();
    return buildCommonQueryParams(input);
}

CommonQuery::CommonQuery(QueryParams initial, QObject *parent)
    : QObject(parent)
    , m_query(std::move(initial))
{
}

QCoro::Task<> CommonQuery::initDeviceIdQueryParam(DeviceIdSource source, Sleep sleep)
{
    // Returning here prevents a second caller from running a parallel loop or overwriting an
    // identifier that is already set.
    if (m_query.contains(QStringLiteral("deviceId")) || m_looking) {
        co_return;
    }
    if (!sleep) {
        sleep = [](std::chrono::milliseconds delay) -> QCoro::Task<> { co_await QCoro::sleepFor(delay); };
    }
    m_looking = true;
    // The object may be destroyed while the coroutine is suspended. After that, the loop must
    // return without touching any member.
    QPointer<CommonQuery> self(this);
    // Attempts 0 to 9 are each followed by the delay at their index. Attempt 10 meets the size
    // check and stops the loop, so there are 11 tries in all.
    for (std::size_t attempt = 0;; ++attempt) {
        std::optional<QString> deviceId;
        try {
            deviceId = co_await source();
        } catch (...) {
            deviceId.reset();
        }
        if (!self) {
            co_return;
        }
        if (deviceId && !deviceId->trimmed().isEmpty()) {
            // The query is replaced as a whole, never edited in place, which keeps the rule stated
            // for getBaseQuery readers.
            QueryParams next = m_query;
            next.insert(QStringLiteral("deviceId"), deviceId->trimmed());
            m_query = next;
            break;
        }
        if (attempt >= DEVICE_ID_RETRY_DELAYS_MS.size()) {
            break;
        }
        co_await sleep(std::chrono::milliseconds(DEVICE_ID_RETRY_DELAYS_MS.at(attempt)));
        if (!self) {
            co_return;
        }
    }
    // This line is reached only through a break. Clearing the flag lets a later call try again
    // after the retries ran out.
    m_looking = false;
}

} // namespace kelo::core
