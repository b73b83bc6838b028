#pragma once

#include "core/HttpClient.h"
#include "core/analytics/Analytics.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlError>
#include <QString>
#include <exception>
#include <optional>

class QQmlEngine;

// Failures that would otherwise go unseen: errors escaping fire-and-forget work, QML errors, and
// failed API requests. Each becomes an analytics event; nothing here throws.
namespace kelo::core {

// What an error says about itself.
struct ErrorDescription {
    QString name; // "ApiResponseError", "std::exception", ...
    QString message; // as it stands
    std::optional<QString> stack; // where known (QML errors: url:line:column)

    // The error as text: "name: message", or the name alone for an empty message.
    QString textForm() const;
};
ErrorDescription describeError(const std::exception_ptr &error);
ErrorDescription describeQmlError(const QQmlError &error);

struct JsErrorOptions {
    QString source; // "global_handler", "error_boundary", "detached_task", ...
    bool isFatal = false;
    std::optional<QString> componentStack;
};

// Records "app_js_error" with error_message (trimmed, or the error's text form when that is empty),
// error_name, error_stack (cut to 2000), is_fatal, source and component_stack (cut to 2000).
void reportJsError(Analytics &analytics, const ErrorDescription &error, const JsErrorOptions &options);

// The properties of "app_api_request_fail" for a failed request's report.
QJsonObject apiRequestFailProps(const RequestReport &report);
// The HTTP client's settle callback: failures become "app_api_request_fail"; successes nothing.
void reportApiRequestSettled(Analytics &analytics, const RequestReport &report);

// Reports escaping failures: QML errors of an engine, and failures of detached work.
class ErrorReporter : public QObject {
    Q_OBJECT

public:
    explicit ErrorReporter(Analytics &analytics, QObject *parent = nullptr);

    // Reports every QML error the engine raises (source "global_handler"). Once per engine; the
    // engine still prints its warnings as before.
    void installGlobalErrorHandler(QQmlEngine &engine);
    void report(const std::exception_ptr &error, const QString &source, bool isFatal = false);

private:
    Analytics &m_analytics;
    QList<QPointer<QQmlEngine>> m_engines;
};

// Runs work nobody awaits. A failure escaping it is reported (source `source`) instead of being lost
// or reaching the event loop. The reporter may be null.
void runDetached(
    QCoro::Task<> work, QPointer<ErrorReporter> reporter, QString source = QStringLiteral("detached_task"));

} // namespace kelo::core
