#pragma once

#include "frame/RouteTable.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

namespace kelo::frame {

// One screen on the stack.
struct RouteEntry {
    QString href; // the address as opened (redirects applied)
    RouteMatch match;
    int key = 0; // unique per entry, so a view can tell a replaced screen from the one before
};

// The stack of screens, as a list QML can show (bottom first). Only the Router changes it.
class RouteStackModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { HrefRole = Qt::UserRole + 1, RouteRole, ScreenRole, ParamsRole, KeyRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<RouteEntry> &entries() const { return m_entries; }
    void pushEntry(RouteEntry entry);
    void popEntries(int count);
    // Replaces the top entry in place when both belong to the tab layout (the tab host stays and
    // switches its tab); otherwise removes it and adds the new one.
    void replaceTop(RouteEntry entry);

private:
    QList<RouteEntry> m_entries;
};

// The navigator: a stack of entries (address + parameters) over the route table. Redirects are
// followed when an address is opened; an address no route takes opens the unmatched-route screen.
// Exposed to QML as the singleton `Router` (the composition root provides it).
class Router : public QObject {
    Q_OBJECT
    Q_PROPERTY(kelo::frame::RouteStackModel *stack READ stack CONSTANT)
    Q_PROPERTY(int depth READ depth NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(QString currentHref READ currentHref NOTIFY changed)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY changed)
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY changed)
    Q_PROPERTY(QVariantMap currentParams READ currentParams NOTIFY changed)
    Q_PROPERTY(QStringList segments READ segments NOTIFY changed)
    Q_PROPERTY(QStringList routes READ routes NOTIFY changed)
    Q_PROPERTY(QString chatHref READ chatHref NOTIFY changed)
    Q_PROPERTY(bool besideList READ besideList WRITE setBesideList NOTIFY besideListChanged)

public:
    // Starts with one entry: `initialHref` (the start page is "/").
    explicit Router(const QString &initialHref = QStringLiteral("/"), QObject *parent = nullptr);
    static Router *create(QQmlEngine *qml, QJSEngine *js);

    RouteStackModel *stack() { return &m_stack; }
    int depth() const { return int(m_stack.entries().size()); }
    bool canGoBack() const { return depth() > 1; }
    QString currentHref() const;
    QString currentPath() const;
    QString currentRoute() const;
    QVariantMap currentParams() const;
    QStringList segments() const;
    // The route of every screen on the stack, bottom first.
    QStringList routes() const;
    // Set by the window while the list and the chat show side by side: opening a chat then puts it
    // in the place of the chat (and whatever was opened from it) beside the list.
    bool besideList() const { return m_besideList; }
    // The address of the chat nearest the top of the stack, or "".
    QString chatHref() const;
    void setBesideList(bool besideList);

    // Opens a screen over the current one.
    Q_INVOKABLE void push(const QString &href);
    // Puts a screen in the place of the current one.
    Q_INVOKABLE void replace(const QString &href);
    // Switches tabs in place when both screens belong to the tab layout, otherwise pushes.
    Q_INVOKABLE void navigate(const QString &href);
    // Shows the screen of `href`: when that address is on the stack already, the screens above it
    // close; otherwise it is pushed. (A notification opening a chat that is open already.)
    Q_INVOKABLE void show(const QString &href);
    // Moves to another chat: beside the list in its place, else in the place of the chat on top, else
    // over the current screen.
    Q_INVOKABLE void switchChat(const QString &href);
    // Closes the current screen; does nothing on the last one.
    Q_INVOKABLE void back();
    // Closes every screen over the first one, then replaces the current screen with `target`.
    Q_INVOKABLE void resetStackToList(const QString &target = QStringLiteral("/"));
    // A link from outside (command line, another instance, the OS): "kelo://" links and addresses on
    // the invite host open what ExternalLinks.h admits; anything else is ignored. Returns whether
    // it opened a screen.
    Q_INVOKABLE bool openExternalLink(const QString &link);

    // What the address opens after following redirects (at most a few, so a loop cannot hang). An
    // `external` key in the address's query is dropped: only outside links carry it (ExternalLinks.h).
    static RouteEntry resolve(const QString &href);

    void setInviteHost(const QString &host) { m_inviteHost = host; }

signals:
    void changed();
    void besideListChanged();

private:
    void pushEntry(RouteEntry entry);
    // The stack's entry for the same screen and address as `entry` (the bottom-most); -1 if none.
    int indexOf(const RouteEntry &entry) const;

    RouteStackModel m_stack;
    QString m_inviteHost;
    int m_nextKey = 1;
    bool m_besideList = false;
};

// QML's `Router` singleton, always the instance create() picks. It is registered through this
// wrapper because Qt 6.4 constructs a singleton type that has a default constructor by itself and
// never calls its create(), which would leave QML with an object of its own.
struct RouterQml {
    Q_GADGET
    QML_FOREIGN(kelo::frame::Router)
    QML_NAMED_ELEMENT(Router)
    QML_SINGLETON

public:
    static Router *create(QQmlEngine *qml, QJSEngine *js) { return Router::create(qml, js); }
};

} // namespace kelo::frame
