/*
 * Turns failures into analytics events. describeError classifies an exception_ptr by rethrowing
 * it, and describeQmlError reads a QQmlError. reportJsError then normalises either result into
 * "app_js_error". ErrorReporter hooks an engine's warnings signal and reports failures of detached
 * coroutines started by runDetached. The reporter is held through a QPointer, so a reporter
 * destroyed before a failure simply drops it. Failed API request reports become
 * "app_api_request_fail" through apiRequestFailProps.
 */
#include "core/analytics/ErrorReporting.h"

#include "core/Errors.h"

#include <QQmlEngine>
#include <typeinfo>

namespace kelo::core {

namespace {

// Absent text and whitespace-only text both become JSON null. Other text is trimmed and cut to
// ANALYTICS_STACK_MAX_CHARS code points. For example, "  " gives null, and " at f() " gives "at
// f()".
QJsonValue cutOrNull(const std::optional<QString> &text)
{
    if (!text) {
        return QJsonValue(QJsonValue::Null);
    }
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null)
                             : QJsonValue(truncateCodePoints(trimmed, ANALYTICS_STACK_MAX_CHARS));
}

} // namespace

QString ErrorDescription::textForm() const
{
    // For example, name "Error" with message "" gives "Error", and "ApiResponseError" with
    // "timeout" gives "ApiResponseError: timeout".
    return message.isEmpty() ? name : name + QStringLiteral(": ") + message;
}

ErrorDescription describeError(const std::exception_ptr &error)
{
    // std::rethrow_exception on a null pointer is undefined, so the null case is answered before
    // any rethrow.
    if (!error) {
        return {QStringLiteral("Error"), QStringLiteral("unknown error"), std::nullopt};
    }
    try {
        // Rethrowing lets the handlers classify the error; the first matching handler wins, so the
        // program's own Error type is tried before std::exception.
        std::rethrow_exception(error);
    } catch (const Error &ours) {
        return {ours.name(), ours.message(), std::nullopt};
    } catch (const std::exception &other) {
        return {QStringLiteral("Error"), QString::fromUtf8(other.what()), std::nullopt};
    } catch (...) {
        // A thrown value of any other type carries no text, so only the generic name is kept;
        // textForm() then yields "Error".
        return {QStringLiteral("Error"), QString(), std::nullopt};
    }
}

ErrorDescription describeQmlError(const QQmlError &error)
{
    // The position becomes the stack, for example "qrc:/Main.qml:12:5".
    const QString where = QStringLiteral("%1:%2:%3").arg(error.url().toString()).arg(error.line()).arg(error.column());
    return {QStringLiteral("QmlError"), error.description(), where};
}

void reportJsError(Analytics &analytics, const ErrorDescription &error, const JsErrorOptions &options)
{
    // An empty trimmed message falls back to textForm(); for example, name "Error" with an empty
    // message reports error_message "Error".
    const QString message = error.message.trimmed();
    const QString name = error.name.trimmed();
    analytics.safeTrack(QString::fromLatin1(AnalyticsEvent::AppJsError),
        {{QStringLiteral("error_message"), message.isEmpty() ? error.textForm() : message},
            {QStringLiteral("error_name"), name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(name)},
            {QStringLiteral("error_stack"), cutOrNull(error.stack)}, {QStringLiteral("is_fatal"), options.isFatal},
            {QStringLiteral("source"), options.source},
            {QStringLiteral("component_stack"), cutOrNull(options.componentStack)}});
}

QJsonObject apiRequestFailProps(const RequestReport &report)
{
    // One generic lambda serves both the status and the kind optionals; an absent value becomes
    // JSON null.
    const auto orNull = [](const auto &value) { return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null); };
    // The endpoint is sent as endpointLabel(path), not the raw path. A numeric error code is sent
    // as text (1001 becomes "1001"), and a whitespace-only message becomes null.
    return {{QStringLiteral("endpoint"), endpointLabel(report.path)}, {QStringLiteral("method"), report.method},
        {QStringLiteral("http_status"), orNull(report.httpStatus)},
        {QStringLiteral("error_code"),
            report.errorCode ? QJsonValue(QString::number(*report.errorCode)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("error_message"),
            report.errorMessage && !report.errorMessage->trimmed().isEmpty()
                ? QJsonValue(report.errorMessage->trimmed())
                : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("error_kind"), orNull(report.errorKind)}, {QStringLiteral("duration_ms"), report.durationMs},
        {QStringLiteral("outcome"), QStringLiteral("fail")}};
}

void reportApiRequestSettled(Analytics &analytics, const RequestReport &report)
{
    // Only the exact outcome "fail" produces an event; any other outcome, including an empty one,
    // records nothing.
    if (report.outcome == QLatin1String("fail")) {
        analytics.safeTrack(QString::fromLatin1(AnalyticsEvent::AppApiRequestFail), apiRequestFailProps(report));
    }
}

ErrorReporter::ErrorReporter(Analytics &analytics, QObject *parent)
    : QObject(parent)
    , m_analytics(analytics)
{
}

void ErrorReporter::installGlobalErrorHandler(QQmlEngine &engine)
{
    // A repeated call for an engine already in the list returns here, so each QML error is
    // reported once rather than once per call.
    if (m_engines.contains(&engine)) {
        return;
    }
    m_engines.append(&engine);
    // With this as the context object, Qt breaks the connection when either the engine or the
    // reporter is destroyed. QML errors are reported as non-fatal and without a component stack.
    connect(&engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors) {
            reportJsError(
                m_analytics, describeQmlError(error), {QStringLiteral("global_handler"), false, std::nullopt});
        }
    });
}

void ErrorReporter::report(const std::exception_ptr &error, const QString &source, bool isFatal)
{
    // No component stack is available here, so it is always left absent.
    reportJsError(m_analytics, describeError(error), {source, isFatal, std::nullopt});
}

namespace {
// Owns the task and, like every QCoro task, runs to its end without an awaiter.
QCoro::Task<> awaitAndReport(QCoro::Task<> task, QPointer<ErrorReporter> target, QString from)
{
    try {
        // Awaiting the task rethrows any exception it ends with, so the failure lands in the catch
        // below.
        co_await std::move(task);
    } catch (...) {
        // If the reporter was destroyed while the task ran, the QPointer is null and the failure
        // is dropped. The report uses the default isFatal of false.
        if (target) {
            target->report(std::current_exception(), from);
        }
    }
}
} // namespace

void runDetached(QCoro::Task<> work, QPointer<ErrorReporter> reporter, QString source)
{
    // The arguments are moved into the coroutine frame, so they stay alive after this call returns
    // even though the returned task is discarded.
    awaitAndReport(std::move(work), std::move(reporter), std::move(source));
}

} // namespace kelo::core
