#pragma once

#include "core/analytics/AnalyticsEvent.h"
#include "core/analytics/AnalyticsSink.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkInformation;

namespace kelo::core {

class EnvironmentHolder;

// Characters (code points) of user text sent with an event.
inline constexpr int ANALYTICS_TEXT_MAX_CHARS = 1000;
// Characters of stack and component-stack texts.
inline constexpr int ANALYTICS_STACK_MAX_CHARS = 2000;

// An event as it was handed to the sink.
struct TrackedEvent {
    QString name;
    QJsonObject props;
    qint64 timestamp = 0; // ms since the epoch
};

// The network part of every event.
struct NetworkSnapshot {
    QString type = QStringLiteral("unknown"); // wifi, cellular, ethernet, bluetooth, ..., none, unknown
    std::optional<QString> subtype; // cellular only: 2g ... 5g or unknown
    QString reachable = QStringLiteral("unknown"); // "true", "false", "unknown"

    QJsonObject toProps() const;
};

// The text of a user message for an event: { text (first 1000 code points), text_length (code
// points), text_truncated }.
QJsonObject truncateAnalyticsText(const QString &text);
// Cuts a text to at most `max` code points.
QString truncateCodePoints(const QString &text, int max);

// { error_code, error_message } of a failure, for failure events. error_message is the trimmed
// message or null; error_code is a text code trimmed, or a finite numeric code written as text, or
// null. A null exception pointer (or a value that is no error) gives both null.
QJsonObject resolveErrorProps(const std::exception_ptr &error);
QJsonObject resolveErrorProps(const std::exception &error);

// Assembles every event: common context, then the network snapshot, then the event's own properties
// (later ones win), and hands it to the sink. Tracking never fails its caller.
class Analytics : public QObject {
    Q_OBJECT

public:
    explicit Analytics(std::shared_ptr<AnalyticsSink> sink = makeDefaultAnalyticsSink(), QObject *parent = nullptr);
    ~Analytics() override;

    // Records an event and returns it as assembled. A sink failure is logged ("[AppLog] ...") and
    // swallowed.
    TrackedEvent track(const QString &name, const QJsonObject &props = {});
    TrackedEvent trackEvent(const QString &name, const QJsonObject &props = {}) { return track(name, props); }
    // The same; any failure at all is dropped. Every event site uses this.
    std::optional<TrackedEvent> safeTrack(const QString &name, const QJsonObject &props = {}) noexcept;

    // Common context.
    void initAnalyticsCommonContext(EnvironmentHolder &environment);
    void setAnalyticsUser(const std::optional<QString> &userNo, const QString &authStatus);
    void setFunnelRole(const std::optional<QString> &role);
    QJsonObject getCommonContextForTracking() const { return m_context; }

    // Network snapshot: follows QNetworkInformation where the platform offers it, else "unknown".
    void startNetworkStatusTracking();
    void stopNetworkStatusTracking();
    QJsonObject getNetworkStatusForTracking() const { return m_network.toProps(); }
    void setNetworkSnapshot(const NetworkSnapshot &snapshot) { m_network = snapshot; }

    // The analytics device identifier (trimmed), or nothing.
    std::optional<QString> getDeviceId() noexcept;
    // Ties events to the user number (nullopt when signed out).
    void setAppLogUserId(const std::optional<QString> &userNo) noexcept;
    // What the root layout does on every change of session status or user number: the common
    // context follows, and the sink is told the user ("authed"), or no user ("anon"; nothing while
    // "loading").
    void applySession(const std::optional<QString> &userNo, const QString &authStatus) noexcept;

    AnalyticsSink &sink() const { return *m_sink; }

private:
    void refreshNetworkSnapshot();

    std::shared_ptr<AnalyticsSink> m_sink;
    QJsonObject m_context;
    NetworkSnapshot m_network;
    std::function<void()> m_unsubscribeEnvironment;
    QList<QMetaObject::Connection> m_networkConnections;
    bool m_trackingNetwork = false;
};

// The snapshot for a QNetworkInformation state (values of its Reachability and TransportMedium).
NetworkSnapshot networkSnapshotFrom(int reachability, int transportMedium);

} // namespace kelo::core
