#pragma once

#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// Where assembled analytics events go. The desktop build has no analytics SDK: the default sink drops
// every event; tests install a RecordingSink; a debug build may append JSON lines to a file.
namespace kelo::core {

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    // Records one event. May throw; the caller swallows it.
    virtual void record(const QString &name, const QJsonObject &props) = 0;
    // Ties later events to a user number (nullopt when signed out).
    virtual void setUserUniqueId(const std::optional<QString> &) { }
    // The sink's device identifier, if it has one.
    virtual std::optional<QString> deviceId() { return std::nullopt; }
};

// Drops everything (the desktop default).
class DroppingSink final : public AnalyticsSink {
public:
    void record(const QString &, const QJsonObject &) override { }
};

// Keeps every event in memory (tests).
class RecordingSink final : public AnalyticsSink {
public:
    struct Event {
        QString name;
        QJsonObject props;
    };

    void record(const QString &name, const QJsonObject &props) override { events.append({name, props}); }
    void setUserUniqueId(const std::optional<QString> &userNo) override { userIds.append(userNo); }
    std::optional<QString> deviceId() override { return fixedDeviceId; }

    // The events named `name`, in order.
    QList<QJsonObject> propsOf(const QString &name) const;

    QList<Event> events;
    QList<std::optional<QString>> userIds;
    std::optional<QString> fixedDeviceId;
};

// Appends one JSON line per event ({"name", "props", "timestamp"}) to a file (debug builds).
class JsonLinesFileSink final : public AnalyticsSink {
public:
    explicit JsonLinesFileSink(const QString &path);
    void record(const QString &name, const QJsonObject &props) override;

private:
    QFile m_file;
};

// The environment variable a debug build reads for the JSON-lines file.
inline constexpr char ANALYTICS_LOG_ENV[] = "KELO_ANALYTICS_LOG";

// The sink for this build: in a debug build with KELO_ANALYTICS_LOG set, a JsonLinesFileSink on that
// file; otherwise a DroppingSink.
std::shared_ptr<AnalyticsSink> makeDefaultAnalyticsSink();

} // namespace kelo::core
