#pragma once

#include "core/Errors.h"
#include "core/schema/Schema.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include <QNetworkAccessManager>

namespace kelo::core {

// A flat record of query values. Null and undefined values are left out of the address; numbers and
// booleans are written as text ("0", "false").
using QueryParams = QJsonObject;

// What the settle callback receives after every request.
struct RequestReport {
    QString method; // "GET", "POST", ...
    QString path; // as the caller passed it
    std::optional<int> httpStatus; // nullopt when no response arrived
    QString outcome; // "success" or "fail"
    std::optional<QString> errorKind; // nullopt on success; "network", "biz", "http" or "malformed"
    std::optional<int> errorCode; // the envelope code of an ApiResponseError
    std::optional<QString> errorMessage;
    qint64 durationMs = 0; // from just before sending until the outcome was known
};

struct HttpClientOptions {
    // The API origin, read at every request (the application passes the current environment's).
    std::function<QString()> baseUrl;
    // The session's access token, read at every request; empty means no Authorization header.
    std::function<QString()> accessToken;
    // The common query parameters, read at every request (optional).
    std::function<QueryParams()> baseQuery;
    // Called with 401 when a response had HTTP status 401 or envelope code 401 (optional).
    std::function<void(int status)> onAuthError;
    // Called once per request when its outcome is known (optional). Must not throw.
    std::function<void(const RequestReport &)> onRequestSettled;
    // The network access manager to use; when null the client creates and owns one.
    QNetworkAccessManager *network = nullptr;
    // A request whose transfer makes no progress for this long fails with a NetworkError.
    std::chrono::milliseconds transferTimeout {30000};
};

// Options of one request.
struct RequestOptions {
    QueryParams query; // over the base query, key by key
    QList<QPair<QString, QString>> headers; // over the bearer header
    std::optional<QJsonValue> body; // sent as JSON with Content-Type application/json
};

// The one client of the service's HTTPS API. Builds the address (base URL, path, common and caller
// query), sets the bearer header, sends JSON, unwraps the response envelope and reports the outcome.
//
// Each request resolves to the envelope's `data`, or throws:
//   ApiResponseError         the envelope's `code` is not 0
//   MalformedResponseError   the body is JSON without a numeric `code`
//   JsonParseError           the body is not JSON
//   NetworkError             no response arrived (including the transfer time-out)
//   ValidationError          (typed requests) `data` does not match the record
// A 401 (HTTP status or envelope code) calls onAuthError(401) before the error is thrown.
// No retries are made here.
class HttpClient : public QObject {
    Q_OBJECT

public:
    explicit HttpClient(HttpClientOptions options, QObject *parent = nullptr);
    ~HttpClient() override;

    QCoro::Task<QJsonValue> get(QString path, RequestOptions options = {});
    QCoro::Task<QJsonValue> post(QString path, RequestOptions options = {});
    QCoro::Task<QJsonValue> put(QString path, RequestOptions options = {});
    QCoro::Task<QJsonValue> patch(QString path, RequestOptions options = {});
    QCoro::Task<QJsonValue> del(QString path, RequestOptions options = {});
    QCoro::Task<QJsonValue> request(QByteArray method, QString path, RequestOptions options = {});

    // The same, with `data` validated against a record.
    template <typename T>
    QCoro::Task<T> request(QByteArray method, QString path, schema::Schema<T> schema, RequestOptions options = {})
    {
        const QJsonValue data = co_await request(std::move(method), std::move(path), std::move(options));
        co_return schema.parse(data);
    }
    template <typename T> QCoro::Task<T> get(QString path, schema::Schema<T> schema, RequestOptions options = {})
    {
        return request<T>(QByteArrayLiteral("GET"), std::move(path), std::move(schema), std::move(options));
    }
    template <typename T> QCoro::Task<T> post(QString path, schema::Schema<T> schema, RequestOptions options = {})
    {
        return request<T>(QByteArrayLiteral("POST"), std::move(path), std::move(schema), std::move(options));
    }
    template <typename T> QCoro::Task<T> put(QString path, schema::Schema<T> schema, RequestOptions options = {})
    {
        return request<T>(QByteArrayLiteral("PUT"), std::move(path), std::move(schema), std::move(options));
    }

    QNetworkAccessManager *network() const { return m_network; }

private:
    HttpClientOptions m_options;
    QPointer<QNetworkAccessManager> m_network;
};

// The address of one request: base URL without one trailing "/", the path, then the query (null
// and undefined values dropped, keys and values percent-encoded as URI components, after "?" or
// after "&" when the address already has a query).
QString buildRequestUrl(const QString &baseUrl, const QString &path, const QueryParams &query);
// The base query with the caller's query over it.
QueryParams mergeQuery(const QueryParams &base, const QueryParams &overrides);
// A query value as the address carries it; nullopt for null and undefined.
std::optional<QString> queryValueText(const QJsonValue &value);
// The bearer header for a token, or nothing for an empty token.
QList<QPair<QString, QString>> buildRequestHeaders(const QString &accessToken);
// The envelope's `data`; throws ApiResponseError or MalformedResponseError.
QJsonValue unwrapBaseResponse(const QJsonValue &body);
// The path for failure reports: query removed, identifier segments (UUID, 16+ hex digits, decimal
// digits) replaced by ":id".
QString endpointLabel(const QString &path);
// A whole response envelope, validated as a record.
template <typename T> struct BaseResponse {
    double code = 0;
    std::optional<QString> message;
    std::optional<T> data; // null or absent data reads as nullopt
};

// A whole envelope whose `data` has the shape of `data` or is null.
template <typename T> schema::Schema<BaseResponse<T>> baseResponseSchema(schema::Schema<T> data)
{
    using R = BaseResponse<T>;
    return schema::record<R>(schema::required("code", &R::code, schema::number()),
        schema::optional("message", &R::message, schema::text()), schema::optional("data", &R::data, std::move(data)));
}

} // namespace kelo::core
