#pragma once

#include "core/records/IslandRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVariant>
#include <functional>
#include <memory>

namespace kelo::core {
class HttpClient;
}

namespace kelo::chat {

// Where gift records come from: one page of an island's records (callKeloListGiftRecords). The
// composition root provides it to QML (singleton `GiftRecordsSource` of Kelo.Gifts).
class GiftRecordsSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using Fetch = std::function<QCoro::Task<core::GiftRecordsResult>(QString spaceNo, int page, int size)>;
    explicit GiftRecordsSource(Fetch fetch, QObject *parent = nullptr);
    static GiftRecordsSource *create(QQmlEngine *qml, QJSEngine *js);
    QCoro::Task<core::GiftRecordsResult> fetch(QString spaceNo, int page, int size) const;

private:
    Fetch m_fetch;
};

// The records of one island as the received card (3) and the records screen (30 a page) show them.
// Page 0 replaces the list, later pages are appended without the records already shown (offset pages
// shift when new gifts arrive). Paging stops when a page comes back empty or brings nothing new, so a
// stale total never makes it ask again and again. Failures are ignored and keep what is shown.
class GiftRecordsModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString spaceNo READ spaceNo WRITE setSpaceNo NOTIFY spaceNoChanged)
    Q_PROPERTY(int pageSize READ pageSize WRITE setPageSize NOTIFY changed)
    Q_PROPERTY(QVariantList records READ records NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool answered READ answered NOTIFY changed) // an answer arrived for this island
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY changed)

public:
    explicit GiftRecordsModel(QObject *parent = nullptr);
    GiftRecordsModel(const GiftRecordsSource &source, QObject *parent = nullptr);

    void classBegin() override { }
    void componentComplete() override;

    QString spaceNo() const { return m_spaceNo; }
    void setSpaceNo(const QString &spaceNo);
    int pageSize() const { return m_pageSize; }
    void setPageSize(int size);
    QVariantList records() const { return m_records; }
    int total() const { return m_total; }
    bool loading() const { return m_loading; }
    bool answered() const { return m_answered; }
    bool canLoadMore() const;

    Q_INVOKABLE void reload();
    // The next page when the list is not complete and nothing is loading.
    Q_INVOKABLE void loadMore();

signals:
    void spaceNoChanged();
    void changed();

private:
    void load(int page);
    void apply(quint64 generation, int page, const core::GiftRecordsResult &result);

    const GiftRecordsSource *m_source = nullptr;
    QString m_spaceNo;
    int m_pageSize = 30;
    QVariantList m_records;
    int m_total = 0;
    int m_lastPage = -1;
    bool m_loading = false;
    bool m_answered = false;
    bool m_exhausted = false;
    bool m_complete = false;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kelo::chat
