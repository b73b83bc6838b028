#pragma once

#include "chat/screen/ChatRows.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kelo::i18n {
class I18n;
}

namespace kelo::chat {

// The rows of an open chat as the list draws them: newest first (the list is laid out bottom to
// top), the typing row first of all while the agent is typing. In a private chat other people's
// messages are left out.
//
// Each new input is compared with the rows shown by id: rows that went away are removed, new ones
// inserted where they belong and changed ones updated in place, so the list keeps its scroll
// position and its delegates when older pages arrive or a message is added. Only a change of order
// (a message that moved) resets the model.
class ChatRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ChatScreenSession")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString newestRowId READ newestRowId NOTIFY newestRowIdChanged)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY countChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "divider", "system", "message", "card" or "typing"
        RowIdRole,
        RowRole, // every field of the row as a map
    };

    explicit ChatRowsModel(QObject *parent = nullptr);

    // The dictionaries for the rows' texts; without them the model stays empty.
    void setI18n(const i18n::I18n *i18n);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // The id of the newest row that is not the typing row (empty when there is none).
    QString newestRowId() const;
    // How many rows are messages (the screen's empty state).
    int messageCount() const;

    void setPrivateChat(bool privateChat);
    void setAgentTyping(bool typing);
    void setInput(ChatRowsInput input);

    const QList<ChatRow> &rows() const { return m_rows; }
    // The row map QML sees for `row`.
    static QVariantMap rowToMap(const ChatRow &row);

signals:
    void countChanged();
    void newestRowIdChanged();

private:
    void rebuild();
    void apply(QList<ChatRow> next);

    const i18n::I18n *m_i18n = nullptr;
    ChatRowsInput m_input;
    bool m_private = false;
    bool m_typing = false;
    QList<ChatRow> m_rows;
};

} // namespace kelo::chat
