#pragma once

#include "core/records/IslandRecords.h"
#include "messaging/upload/ImageUploadQueue.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace kelo::zizu {

inline constexpr int ZIZU_POLL_INTERVAL_MS = 2000;
inline constexpr int ZIZU_MAX_POLL_FAILURES = 5;
inline constexpr int ZIZU_MIN_SCREENSHOTS = 3;

inline constexpr char ZIZU_LOADING[] = "loading";
inline constexpr char ZIZU_IDLE[] = "idle";
inline constexpr char ZIZU_GENERATING[] = "generating";
inline constexpr char ZIZU_SUCCESS[] = "success";
inline constexpr char ZIZU_FAILED[] = "failed";

// The island's personality reading as the service offers it. The composition root provides one
// instance to QML as the singleton `ZizuServices`; tests build their own.
class ZizuServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Options {
        // The island's reading (GET), and a new reading from screenshot addresses (POST).
        std::function<QCoro::Task<core::OnboardingInsightResult>(QString spaceNo)> fetch;
        std::function<QCoro::Task<core::OnboardingInsightResult>(QString spaceNo, QStringList urls)> trigger;
        // Tells the service the reading completed in a conversation; `result` is the reading.
        std::function<QCoro::Task<>(QString spaceNo, QString conversationId, QJsonObject result)> report;
        // Uploads one screenshot (scene "onboarding").
        messaging::UploadTaskFunction upload;
        int pollIntervalMs = ZIZU_POLL_INTERVAL_MS;
    };

    explicit ZizuServices(Options options, QObject *parent = nullptr);
    static ZizuServices *create(QQmlEngine *qmlEngine, QJSEngine *engine);

    const Options &options() const { return m_options; }

private:
    Options m_options;
};

// The reading of one island on the reading screen: loads it, polls while it is generated, starts a
// new one, and starts over. Leaving the screen or changing the island stops the poll and drops late
// answers. QML makes one per screen:
//   SpaceZizuController { services: ZizuServices; spaceNo: ...; conversationId: ... }
class SpaceZizuController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(kelo::zizu::ZizuServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString spaceNo READ spaceNo WRITE setSpaceNo NOTIFY spaceNoChanged)
    Q_PROPERTY(QString conversationId READ conversationId WRITE setConversationId NOTIFY conversationIdChanged)
    // "loading", "idle", "generating", "success" or "failed".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(bool hasZizu READ hasZizu NOTIFY changed)
    // The reading's texts by field name, and "image_url" only when it is an http(s) address.
    Q_PROPERTY(QVariantMap zizu READ zizuForQml NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit SpaceZizuController(QObject *parent = nullptr);
    ~SpaceZizuController() override;

    void classBegin() override { }
    void componentComplete() override;

    ZizuServices *services() const { return m_services; }
    void setServices(ZizuServices *services);
    QString spaceNo() const { return m_spaceNo; }
    void setSpaceNo(const QString &spaceNo);
    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &conversationId);

    QString phase() const { return m_phase; }
    bool hasZizu() const { return m_zizu.has_value(); }
    const std::optional<core::ZizuObj> &zizu() const { return m_zizu; }
    QVariantMap zizuForQml() const;
    QString error() const { return m_error; }

    // Starts a reading from the uploaded screenshots' addresses (nothing without an island).
    Q_INVOKABLE void generate(const QStringList &urls);
    // Back to the picker with nothing shown.
    Q_INVOKABLE void restart();

    // The service's picture address when it is one the app may load (http or https), else empty.
    static QString safeImageUrl(const std::optional<QString> &url);

signals:
    void servicesChanged();
    void spaceNoChanged();
    void conversationIdChanged();
    void changed();

private:
    void load();
    void schedulePoll();
    void stop();
    void set(const QString &phase, std::optional<core::ZizuObj> zizu, const QString &error);
    static QCoro::Task<> runLoad(QPointer<SpaceZizuController> self, quint64 generation);
    static QCoro::Task<> runPoll(QPointer<SpaceZizuController> self, quint64 generation);
    static QCoro::Task<> runGenerate(QPointer<SpaceZizuController> self, quint64 generation, QStringList urls);
    // Takes a reading that arrived while polling or from a new reading; true when it settled.
    bool settle(const core::OnboardingInsightResult &result);

    QPointer<ZizuServices> m_services;
    QString m_spaceNo;
    QString m_conversationId;
    QString m_phase = QString::fromLatin1(ZIZU_LOADING);
    std::optional<core::ZizuObj> m_zizu;
    QString m_error;
    QTimer m_poll;
    int m_failures = 0;
    quint64 m_generation = 0;
    bool m_complete = false;
};

} // namespace kelo::zizu
