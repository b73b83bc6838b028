#pragma once

#include "messaging/send/PendingRow.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <functional>

// One conversation's optimistic rows, in the order they were added, for the chat screen. Changes are
// row inserts, removals and dataChanged; the model is never reset.
namespace kelo::messaging {

class PendingRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        ClientMessageIdRole,
        TextRole,
        FailedRole, // the row waits for a retry (text `failed`, or upload state "failed")
        UploadStateRole,
        LocalUriRole,
        WidthRole,
        HeightRole,
        DurationMsRole,
        QuotedMessageIdRole,
        QuotedMessageRole, // the quote record as a map, or null
    };

    explicit PendingRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<PendingRow> &rows() const { return m_rows; }
    // The row with this client message id, or null.
    const PendingRow *find(const QString &clientMessageId) const;

    void append(PendingRow row);
    // Changes the row in place (no effect when there is none); returns whether it existed.
    bool update(const QString &clientMessageId, const std::function<void(PendingRow &)> &change);
    // Removes the rows with these ids (ids without a row are ignored).
    void remove(const QStringList &clientMessageIds);

signals:
    void countChanged();

private:
    int indexOf(const QString &clientMessageId) const;

    QList<PendingRow> m_rows;
};

} // namespace kelo::messaging
