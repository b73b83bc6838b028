/*
 * Implements address and header building, envelope unwrapping, and the single request coroutine
 * that the verb methods share. request merges the base and caller query, builds the address and
 * headers, sends through the network manager and waits. It then classifies the result, unwraps the
 * envelope, and calls onAuthError and onRequestSettled before returning the data or rethrowing.
 * The option callbacks are read on every request, so a changed base URL, token or query applies to
 * the next request.
 */
#include "core/HttpClient.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>
#include <cmath>

namespace kelo::core {

namespace {

QByteArray jsonText(const QJsonValue &value)
{
    if (value.isObject()) {
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    }
    // A scalar body: written inside a list, then unwrapped.
    QByteArray wrapped = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    // Removing the brackets leaves the scalar's JSON form: "hi" becomes "\"hi\"", and 5 becomes
    // "5".
    return wrapped.mid(1, wrapped.size() - 2);
}

QString numberText(double value)
{
    // An integral value below 1e15 is printed as a plain integer, so 150.0 gives "150" rather than
    // an exponent form. 0.5 gives "0.5".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return QString::number(static_cast<qint64>(value));
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void safely(const std::function<void()> &call)
{
    try {
        call();
    } catch (...) {
        // A reporting or sign-out hook must never change a request's outcome.
    }
}

} // namespace

std::optional<QString> queryValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
    case QJsonValue::Object:
        // Arrays and objects fall through and are written as compact JSON text.
        break;
    }
    return QString::fromUtf8(jsonText(value));
}

QueryParams mergeQuery(const QueryParams &base, const QueryParams &overrides)
{
    QueryParams merged = base;
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        // A caller key replaces the base value. A caller null for "deviceId" makes buildRequestUrl
        // drop it, so a null override removes a base parameter.
        merged.insert(it.key(), it.value());
    }
    return merged;
}

QString buildRequestUrl(const QString &baseUrl, const QString &path, const QueryParams &query)
{
    // Only one trailing slash is removed here.
    QString address = baseUrl.endsWith(QLatin1Char('/')) ? baseUrl.chopped(1) : baseUrl;
    address += path;
    // encodeURIComponent keeps the unreserved characters and ! * ' ( ).
    static const QByteArray keep = QByteArrayLiteral("!*'()");
    QStringList pairs;
    for (auto it = query.begin(); it != query.end(); ++it) {
        const std::optional<QString> value = queryValueText(it.value());
        if (!value) {
            continue;
        }
        // Keys and values are percent-encoded, so the value "zh CN" is sent as "zh%20CN".
        pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(it.key(), keep)) + QLatin1Char('=')
            + QString::fromLatin1(QUrl::toPercentEncoding(*value, keep)));
    }
    if (!pairs.isEmpty()) {
        // The path may already carry its own query, in which case the common parameters are
        // appended after "&".
        address += (address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'));
        address += pairs.join(QLatin1Char('&'));
    }
    return address;
}

QList<QPair<QString, QString>> buildRequestHeaders(const QString &accessToken)
{
    if (accessToken.isEmpty()) {
        return {};
    }
    return {{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + accessToken}};
}

QJsonValue unwrapBaseResponse(const QJsonValue &body)
{
    if (!body.isObject()) {
        throw MalformedResponseError();
    }
    const QJsonObject envelope = body.toObject();
    const QJsonValue code = envelope.value(QLatin1String("code"));
    if (!code.isDouble()) {
        throw MalformedResponseError();
    }
    // {"code":0} with no data gives null, while {"code":1001,"message":"x"} throws
    // ApiResponseError(1001, "x").
    if (code.toDouble() != 0) {
        const QJsonValue message = envelope.value(QLatin1String("message"));
        const double raw = code.toDouble();
        // A code that is out of int range or not finite becomes -1, so the cast cannot overflow.
        const int numeric = std::isfinite(raw) && std::fabs(raw) < 2147483647.0 ? static_cast<int>(raw) : -1;
        throw ApiResponseError(numeric, message.isString() ? message.toString() : QString());
    }
    const QJsonValue data = envelope.value(QLatin1String("data"));
    return data.isUndefined() ? QJsonValue(QJsonValue::Null) : data;
}

QString endpointLabel(const QString &path)
{
    // Digit-only, long hex and UUID segments are masked. For example, "/users/123/messages/abc"
    // gives "/users/:id/messages/abc", because "abc" is too short for the hex rule.
    static const QRegularExpression identifier(
        QStringLiteral("^(?:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}|[0-9a-f]{16,}|[0-9]+)$"),
        QRegularExpression::CaseInsensitiveOption);
    const qsizetype queryStart = path.indexOf(QLatin1Char('?'));
    QStringList segments = (queryStart < 0 ? path : path.left(queryStart)).split(QLatin1Char('/'));
    for (QString &segment : segments) {
        if (!segment.isEmpty() && identifier.match(segment).hasMatch()) {
            segment = QStringLiteral(":id");
        }
    }
    return segments.join(QLatin1Char('/'));
}

HttpClient::HttpClient(HttpClientOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_network(m_options.network != nullptr ? m_options.network : new QNetworkAccessManager(this))
{
}

HttpClient::~HttpClient() = default;

QCoro::Task<QJsonValue> HttpClient::get(QString path, RequestOptions options)
{
    return request(QByteArrayLiteral("GET"), std::move(path), std::move(options));
}

QCoro::Task<QJsonValue> HttpClient::post(QString path, RequestOptions options)
{
    return request(QByteArrayLiteral("POST"), std::move(path), std::move(options));
}

QCoro::Task<QJsonValue> HttpClient::put(QString path, RequestOptions options)
{
    return request(QByteArrayLiteral("PUT"), std::move(path), std::move(options));
}

QCoro::Task<QJsonValue> HttpClient::patch(QString path, RequestOptions options)
{
    return request(QByteArrayLiteral("PATCH"), std::move(path), std::move(options));
}

QCoro::Task<QJsonValue> HttpClient::del(QString path, RequestOptions options)
{
    return request(QByteArrayLiteral("DELETE"), std::move(path), std::move(options));
}

QCoro::Task<QJsonValue> HttpClient::request(QByteArray method, QString path, RequestOptions options)
{
    // A missing callback gives an empty base query, and a missing baseUrl leaves the path on its
    // own.
    const QueryParams query = mergeQuery(m_options.baseQuery ? m_options.baseQuery() : QueryParams {}, options.query);
    const QString address = buildRequestUrl(m_options.baseUrl ? m_options.baseUrl() : QString(), path, query);

    QNetworkRequest networkRequest {QUrl(address, QUrl::TolerantMode)};
    const QString token = m_options.accessToken ? m_options.accessToken() : QString();
    // Caller headers are set after the bearer header, and setRawHeader overwrites a name that is
    // already set, so a caller's Authorization header wins.
    for (const auto &[name, value] : buildRequestHeaders(token) + options.headers) {
        networkRequest.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    QByteArray payload;
    if (options.body.has_value()) {
        networkRequest.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
        payload = jsonText(*options.body);
    }
    // When the transfer time-out fires, the reply is aborted with OperationCanceledError, which
    // the status check below reads as a time-out.
    networkRequest.setTransferTimeout(static_cast<int>(m_options.transferTimeout.count()));

    RequestReport report;
    report.method = QString::fromLatin1(method);
    report.path = path;

    // self records whether the client survives the await. After destruction, m_options must not be
    // read.
    const QPointer<HttpClient> self(this);
    QElapsedTimer timer;
    timer.start();
    std::exception_ptr failure;
    QJsonValue data;
    try {
        if (m_network.isNull()) {
            throw NetworkError(QStringLiteral("Network request failed: the client has shut down"));
        }
        QPointer<QNetworkReply> reply = options.body.has_value()
            ? m_network->sendCustomRequest(networkRequest, method, payload)
            : m_network->sendCustomRequest(networkRequest, method);
        // The guard schedules the reply for deletion on every exit from this block, including a
        // thrown error.
        const auto release = qScopeGuard([&reply] {
            if (reply) {
                reply->deleteLater();
            }
        });
        co_await qCoro(reply.data()).waitForFinished();
        if (self.isNull()) {
            // The client went away while the request was out: nobody is left to report to.
            throw NetworkError(QStringLiteral("Network request failed: the client has shut down"));
        }
        if (reply.isNull()) {
            throw NetworkError(QStringLiteral("Network request failed: the request was dropped"));
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A missing status means no response arrived. An HTTP error such as 500 still has a
        // status, so its body is parsed and may yield an envelope error.
        if (!status.isValid()) {
            const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError;
            throw NetworkError(timedOut
                    ? QStringLiteral("Network request timed out after %1 ms").arg(m_options.transferTimeout.count())
                    : QStringLiteral("Network request failed: %1").arg(reply->errorString()),
                timedOut);
        }
        report.httpStatus = status.toInt();
        data = unwrapBaseResponse(schema::detail::parseJsonText(reply->readAll()));
    } catch (...) {
        failure = std::current_exception();
    }
    report.durationMs = timer.elapsed();
    // A client destroyed during the wait has already thrown above, so failure is set here, and no
    // callbacks are run.
    if (self.isNull()) {
        std::rethrow_exception(failure);
    }

    if (!failure) {
        report.outcome = QStringLiteral("success");
        if (m_options.onRequestSettled) {
            safely([&] { m_options.onRequestSettled(report); });
        }
        co_return data;
    }

    report.outcome = QStringLiteral("fail");
    // The stored exception is rethrown only to read its type. ApiResponseError is caught before
    // Error because it derives from it.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiResponseError &error) {
        report.errorCode = error.apiCode();
        report.errorMessage = error.message();
    } catch (const Error &error) {
        report.errorMessage = error.message();
    } catch (const std::exception &error) {
        report.errorMessage = QString::fromUtf8(error.what());
    } catch (...) {
        report.errorMessage = QStringLiteral("unknown error");
    }

    // No status gives "network", and a status outside 2xx gives "http" even when the body held an
    // envelope code. A 2xx status with an ApiResponseError gives "biz". A 2xx status with an
    // unreadable or malformed body gives "malformed".
    if (!report.httpStatus.has_value()) {
        report.errorKind = QStringLiteral("network");
    } else if (*report.httpStatus < 200 || *report.httpStatus > 299) {
        report.errorKind = QStringLiteral("http");
    } else if (report.errorCode.has_value()) {
        report.errorKind = QStringLiteral("biz");
    } else {
        report.errorKind = QStringLiteral("malformed");
    }

    // An envelope code of 401 counts only when a response arrived, so an HTTP 200 with code 401
    // triggers onAuthError(401).
    const bool unauthorized = report.httpStatus.has_value() && (*report.httpStatus == 401 || report.errorCode == 401);
    if (unauthorized && m_options.onAuthError) {
        safely([&] { m_options.onAuthError(401); });
    }
    if (m_options.onRequestSettled) {
        safely([&] { m_options.onRequestSettled(report); });
    }
    // The caller receives the original exception unchanged, after both hooks have run.
    std::rethrow_exception(failure);
}

} // namespace kelo::core
