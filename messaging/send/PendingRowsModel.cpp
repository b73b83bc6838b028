/*
 * Exposes one conversation's PendingRow values to views as a flat list model, with each field
 * under its own role name. Rows are looked up by client message id with a linear scan, so the
 * first row with a given id wins. Append, update and remove emit the matching insert, dataChanged
 * and remove notifications, and countChanged follows only when the number of rows actually
 * changed.
 */
#include "messaging/send/PendingRowsModel.h"

namespace kelo::messaging {

PendingRowsModel::PendingRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int PendingRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children, so any valid parent reports zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PendingRowsModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range rows and unknown roles yield an invalid QVariant, which a view reads as
    // undefined.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) {
        return {};
    }
    const PendingRow &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return row.kind;
    case ClientMessageIdRole:
        return row.clientMessageId;
    case TextRole:
        return row.text;
    case FailedRole:
        return row.isFailed();
    case UploadStateRole:
        return row.uploadState;
    case LocalUriRole:
        return row.localUri;
    case WidthRole:
        return row.width;
    case HeightRole:
        return row.height;
    case DurationMsRole:
        return row.durationMs;
    case QuotedMessageIdRole:
        // A missing quote gives an invalid QVariant rather than an empty string, so a view can
        // tell that there is no quote.
        return row.quotedMessageId ? QVariant(*row.quotedMessageId) : QVariant();
    case QuotedMessageRole:
        // The quote goes through its schema's JSON form and then into a variant map, so a view can
        // read its fields by name.
        return row.quotedMessage
            ? QVariant(core::imQuotedMessageSchema.toJson(*row.quotedMessage).toObject().toVariantMap())
            : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> PendingRowsModel::roleNames() const
{
    return {
        {KindRole, "kind"},
        {ClientMessageIdRole, "clientMessageId"},
        {TextRole, "text"},
        {FailedRole, "failed"},
        {UploadStateRole, "uploadState"},
        {LocalUriRole, "localUri"},
        {WidthRole, "width"},
        {HeightRole, "height"},
        {DurationMsRole, "durationMs"},
        {QuotedMessageIdRole, "quotedMessageId"},
        {QuotedMessageRole, "quotedMessage"},
    };
}

int PendingRowsModel::indexOf(const QString &clientMessageId) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).clientMessageId == clientMessageId) {
            return i;
        }
    }
    return -1;
}

const PendingRow *PendingRowsModel::find(const QString &clientMessageId) const
{
    const int i = indexOf(clientMessageId);
    return i < 0 ? nullptr : &m_rows.at(i);
}

void PendingRowsModel::append(PendingRow row)
{
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.append(std::move(row));
    endInsertRows();
    emit countChanged();
}

bool PendingRowsModel::update(const QString &clientMessageId, const std::function<void(PendingRow &)> &change)
{
    const int i = indexOf(clientMessageId);
    if (i < 0) {
        return false;
    }
    change(m_rows[i]);
    const QModelIndex at = index(i);
    // dataChanged carries no role list, so views refresh every role of the changed row.
    emit dataChanged(at, at);
    return true;
}

void PendingRowsModel::remove(const QStringList &clientMessageIds)
{
    bool removed = false;
    for (const QString &id : clientMessageIds) {
        // Each id is looked up again after earlier removals, because removing a row shifts the
        // later rows up: with rows A,B,C and ids A,C, row C is found at index 1 once A is gone.
        const int i = indexOf(id);
        if (i < 0) {
            continue;
        }
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
        removed = true;
    }
    if (removed) {
        emit countChanged();
    }
}

} // namespace kelo::messaging
