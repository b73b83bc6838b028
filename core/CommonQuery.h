#pragma once

#include "core/HttpClient.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <array>
#include <chrono>
#include <functional>
#include <optional>

// The query parameters every request carries: channel, version, build, api_lang, and, once the
// analytics layer knows it, deviceId.
namespace kelo::core {

// The raw inputs. Undefined (the default) means not given.
struct CommonQueryInput {
    QJsonValue channel = QJsonValue(QJsonValue::Undefined);
    QJsonValue version = QJsonValue(QJsonValue::Undefined);
    QJsonValue build = QJsonValue(QJsonValue::Undefined); // a number or a text
    QJsonValue deviceId = QJsonValue(QJsonValue::Undefined);
    QJsonValue flavor = QJsonValue(QJsonValue::Undefined);
    QJsonValue platform = QJsonValue(QJsonValue::Undefined);
    QString apiLang; // the first preferred locale of the system; empty when none
};

// Applies the rules: `channel` trimmed, default "dev"; `version` trimmed, default "0.0.0"; `build` a
// number's integer part or a trimmed text, default "0"; `platform` only "ios" or "android" (trimmed,
// lower-cased); `flavor` only a non-empty text; `api_lang` and `deviceId` only when non-empty.
QueryParams buildCommonQueryParams(const CommonQueryInput &input);

// The language tag of the system's first preferred locale ("zh-CN"), or empty.
QString systemApiLang();

// The delays between attempts to learn the device identifier: 11 attempts over about 180 s.
inline constexpr std::array<int, 10> DEVICE_ID_RETRY_DELAYS_MS
    = {1000, 2000, 4000, 8000, 15000, 30000, 30000, 30000, 30000, 30000};

// The current base query. Built once; replaced (never changed in place) when the device identifier
// arrives. The HTTP client reads it for every request.
class CommonQuery : public QObject {
    Q_OBJECT

public:
    using DeviceIdSource = std::function<QCoro::Task<std::optional<QString>>()>;
    using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    // For this build: the manifest's version and build number, the desktop platform (not sent), no
    // flavor, the system's language.
    static QueryParams initialForThisBuild();

    explicit CommonQuery(QueryParams initial = initialForThisBuild(), QObject *parent = nullptr);

    QueryParams getBaseQuery() const { return m_query; }

    // Asks `source` for the device identifier until it answers (a thrown error counts as no answer),
    // waiting DEVICE_ID_RETRY_DELAYS_MS between attempts and giving up after the 11th. Returns at
    // once when the query already has one or a loop is running. `sleep` defaults to a timer.
    QCoro::Task<> initDeviceIdQueryParam(DeviceIdSource source, Sleep sleep = {});

    bool isLooking() const { return m_looking; }

private:
    QueryParams m_query;
    bool m_looking = false;
};

} // namespace kelo::core
