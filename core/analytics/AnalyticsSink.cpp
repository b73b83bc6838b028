/*
 * Implements the in-memory and JSON-lines sinks and picks the sink for the build. The file sink
 * can only be chosen when NDEBUG is not defined and the environment variable names a non-empty
 * path. Every other case gets a DroppingSink, so callers never receive a null sink.
 */
#include "core/analytics/AnalyticsSink.h"

#include <QDateTime>
#include <QJsonDocument>

namespace kelo::core {

QList<QJsonObject> RecordingSink::propsOf(const QString &name) const
{
    QList<QJsonObject> out;
    // Events are scanned in recording order, so the result keeps the order in which the matching
    // events arrived.
    for (const Event &event : events) {
        if (event.name == name) {
            out.append(event.props);
        }
    }
    return out;
}

JsonLinesFileSink::JsonLinesFileSink(const QString &path)
    : m_file(path)
{
    // An open failure is not reported here; record() checks isOpen() and then drops every event,
    // so a bad path never stops the program.
    m_file.open(QIODevice::Append | QIODevice::Text);
}

void JsonLinesFileSink::record(const QString &name, const QJsonObject &props)
{
    if (!m_file.isOpen()) {
        return;
    }
    // The timestamp is taken at record time in milliseconds since the epoch, not when the event
    // was assembled.
    const QJsonObject line {{QStringLiteral("name"), name}, {QStringLiteral("props"), props},
        {QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch()}};
    m_file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    // Flushing after each line keeps the file whole up to the last event, even if the process ends
    // without closing it.
    m_file.flush();
}

std::shared_ptr<AnalyticsSink> makeDefaultAnalyticsSink()
{
#ifndef NDEBUG
    const QString path = qEnvironmentVariable(ANALYTICS_LOG_ENV);
    if (!path.isEmpty()) {
        return std::make_shared<JsonLinesFileSink>(path);
    }
#endif
    return std::make_shared<DroppingSink>();
}

} // namespace kelo::core
