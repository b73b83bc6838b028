/*
 * Drives one conversation-list screen over a ConversationListServices. setServices drops the old
 * signal connections and wires the store, its model, the draft source and the open-chat id to this
 * controller. start() begins the first load, and onStoreChanged records the list-shown event the
 * first time the store reports "ready". refresh() runs as a detached coroutine that checks a
 * shared alive flag before it touches the controller again. The row helpers pass QML values
 * through AvatarRules::membersFrom and call the ConversationRows functions. Navigation and
 * analytics go through the services' optional callbacks. Methods that read the services fall back
 * to a default or do nothing when none are set.
 */
#include "chat/list/ConversationListController.h"

#include "chat/list/AvatarRules.h"
#include "chat/list/ConversationRows.h"
#include "core/analytics/Analytics.h"
#include "core/analytics/AnalyticsEvent.h"
#include "frame/DesktopLayout.h"
#include "messaging/ConversationsStore.h"
#include "shell/Async.h"

#include <QJSValue>

namespace kelo::chat {

namespace {

// Routes handed to the navigate callback by addIsland and openDebug.
constexpr char kIslandFlow[] = "/onboarding/role?back=1";
constexpr char kDebugRoute[] = "/debug";

// QML may hand over a QJSValue wrapped in a QVariant, so it is unwrapped first. Anything that is
// not a string (null, undefined, a number) becomes nullopt, and previewLine then shows the row's
// default subtitle.
std::optional<QString> previewTextOf(const QVariant &value)
{
    const QVariant plain = value.typeId() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    if (!plain.isValid() || plain.isNull() || plain.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return plain.toString();
}

} // namespace

ConversationListController::ConversationListController(QObject *parent)
    : QObject(parent)
{
}

// The refresh coroutine holds a weak_ptr to this flag and checks it after its await, so a refresh
// that finishes after the controller is gone does nothing.
ConversationListController::~ConversationListController()
{
    *m_alive = false;
}

// Setting the same pointer again is a no-op, so no signals are emitted. The old connections are
// cut before the new ones are made, so a previous services object no longer drives this
// controller. Both signals fire because model, status and groupCount all depend on the services.
void ConversationListController::setServices(ConversationListServices *services)
{
    if (m_services == services) {
        return;
    }
    for (const auto &connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
    m_services = services;
    connectServices();
    emit servicesChanged();
    emit stateChanged();
}

void ConversationListController::connectServices()
{
    // With no services, reloadDrafts empties the drafts and emits draftsChanged only if there were
    // some.
    if (!m_services) {
        reloadDrafts();
        return;
    }
    // conversations is dereferenced without a check because the services constructor aborts when
    // it is null.
    const auto &options = m_services->options();
    m_connections.append(connect(options.conversations, &messaging::ConversationsStore::stateChanged, this,
        &ConversationListController::onStoreChanged));
    // A row count change is reported as stateChanged so that groupCount bindings update.
    m_connections.append(connect(options.conversations->model(), &messaging::ConversationListModel::countChanged, this,
        &ConversationListController::stateChanged));
    if (options.drafts != nullptr) {
        m_connections.append(
            connect(options.drafts, &DraftSource::draftsChanged, this, &ConversationListController::reloadDrafts));
    }
    m_connections.append(connect(m_services, &ConversationListServices::openChatIdChanged, this,
        &ConversationListController::rememberOpenChatPlace));
    // Loads the drafts of the newly set services straight away instead of waiting for their first
    // draftsChanged.
    reloadDrafts();
}

// Stores where the open chat sits in chatOrder(). When the chat is no longer in the list, indexOf
// gives -1 and the old index is kept for moveChat. Example: order [g1, dm1, g2] with dm1 open
// gives 1.
void ConversationListController::rememberOpenChatPlace()
{
    if (!m_services || !m_services->options().openChatHref) {
        return;
    }
    const qsizetype at = chatOrder().indexOf(m_services->options().openChatHref());
    if (at >= 0) {
        m_lastChatIndex = int(at);
    }
}

messaging::ConversationListModel *ConversationListController::model() const
{
    return m_services ? m_services->options().conversations->model() : nullptr;
}

QString ConversationListController::status() const
{
    // Without services the screen reports "idle".
    return m_services ? m_services->options().conversations->status()
                      : QString::fromLatin1(messaging::CONVERSATIONS_IDLE);
}

int ConversationListController::groupCount() const
{
    return m_services ? int(m_services->options().conversations->groups().size()) : 0;
}

// True for "idle" as well as "loading", so the spinner also shows before start() has run.
bool ConversationListController::refreshing() const
{
    const QString current = status();
    return current == QLatin1String(messaging::CONVERSATIONS_IDLE)
        || current == QLatin1String(messaging::CONVERSATIONS_LOADING);
}

bool ConversationListController::debugToolsEnabled() const
{
    return m_services && m_services->options().debugToolsEnabled;
}

// Runs once per controller; later calls and calls made without services are ignored.
void ConversationListController::start()
{
    if (m_started || !m_services) {
        return;
    }
    // Set before startLoad so that onStoreChanged, which is skipped until started, can record the
    // event if the load settles at once.
    m_started = true;
    m_services->options().conversations->startLoad();
    // A cached list may already have settled the load.
    onStoreChanged();
}

void ConversationListController::retry()
{
    if (m_services) {
        m_services->options().conversations->startLoad();
    }
}

void ConversationListController::refresh()
{
    // Only one refresh runs at a time. The flag is cleared inside the coroutine, and only while
    // the controller is alive.
    if (!m_services || m_refreshRunning) {
        return;
    }
    m_refreshRunning = true;
    // The lambda captures nothing; its parameters live in the coroutine frame, so nothing dangles
    // after the temporary lambda object is gone.
    auto run = [](ConversationListController *self, std::weak_ptr<bool> alive,
                   messaging::ConversationsStore *store) -> QCoro::Task<> {
        bool ok = false;
        // Any exception from the store counts as a failed refresh.
        try {
            ok = co_await store->refresh();
        } catch (...) {
            ok = false;
        }
        // The pointer expires when the controller is destroyed, and the destructor also sets the
        // flag to false. Either case ends the coroutine before self is used.
        if (alive.expired() || !*alive.lock()) {
            co_return;
        }
        self->m_refreshRunning = false;
        if (!ok) {
            emit self->refreshFailed();
        }
    };
    // The empty error handler is enough because failures are already turned into refreshFailed
    // inside the coroutine.
    kelo::startDetached(run(this, m_alive, m_services->options().conversations), [](std::exception_ptr) {});
}

void ConversationListController::openGroup(const QString &conversationId)
{
    if (!m_services || conversationId.isEmpty()) {
        return;
    }
    auto *store = m_services->options().conversations;
    // The unread count is read before markConversationRead clears it, so the event carries the
    // count the user saw; it is 0 when the id is not found.
    qint64 unread = 0;
    for (const core::GroupSummary &group : store->groups()) {
        if (group.conversationId == conversationId) {
            unread = group.unreadCount;
            break;
        }
    }
    track(QString::fromLatin1(core::AnalyticsEvent::ChatConversationEnter),
        {{QStringLiteral("conversation_id"), conversationId}, {QStringLiteral("conversation_type"), "GROUP"},
            {QStringLiteral("kind"), "group"}, {QStringLiteral("unread_count"), unread}});
    store->markConversationRead(conversationId);
    navigate(chatRoute(RowKind::Group, conversationId));
}

// Matches the id against each group's private AI chat; a missing unread count is reported as 0.
void ConversationListController::openPrivate(const QString &conversationId)
{
    if (!m_services || conversationId.isEmpty()) {
        return;
    }
    auto *store = m_services->options().conversations;
    qint64 unread = 0;
    for (const core::GroupSummary &group : store->groups()) {
        if (group.directAi && group.directAi->conversationId == conversationId) {
            unread = group.directAi->unreadCount.value_or(0);
            break;
        }
    }
    track(QString::fromLatin1(core::AnalyticsEvent::ChatConversationEnter),
        {{QStringLiteral("conversation_id"), conversationId}, {QStringLiteral("conversation_type"), "DIRECT_AI"},
            {QStringLiteral("kind"), "dm"}, {QStringLiteral("unread_count"), unread}});
    store->markConversationRead(conversationId);
    navigate(chatRoute(RowKind::Private, conversationId));
}

QStringList ConversationListController::chatOrder() const
{
    // Example: group A with a private chat A1 and group B without one give ["/chat/group/A",
    // "/chat/dm/A1", "/chat/group/B"]. Each id is percent-encoded by chatRoute.
    QStringList order;
    if (!m_services) {
        return order;
    }
    for (const core::GroupSummary &group : m_services->options().conversations->groups()) {
        order.append(chatRoute(RowKind::Group, group.conversationId));
        if (group.directAi) {
            order.append(chatRoute(RowKind::Private, group.directAi->conversationId));
        }
    }
    return order;
}

void ConversationListController::moveChat(int step)
{
    // Moving needs both the open-chat getter and the switch callback.
    if (!m_services || !m_services->options().openChatHref || !m_services->options().switchChat) {
        return;
    }
    const QStringList order = chatOrder();
    const QString current = m_services->options().openChatHref();
    const QString target = frame::desktop_layout::neighbourChat(order, current, m_lastChatIndex, step);
    if (target.isEmpty()) {
        return;
    }
    // The index is stored before switching, so it is already right when openChatIdChanged later
    // triggers rememberOpenChatPlace.
    m_lastChatIndex = int(order.indexOf(target));
    m_services->options().switchChat(target);
}

void ConversationListController::addIsland()
{
    if (!m_services) {
        return;
    }
    // The event carries how many islands the list holds at the time of the press.
    track(QString::fromLatin1(core::AnalyticsEvent::ChatConversationAddClick),
        {{QStringLiteral("group_count"), qint64(m_services->options().conversations->groups().size())}});
    navigate(QString::fromLatin1(kIslandFlow));
}

bool ConversationListController::openDebug()
{
    if (!debugToolsEnabled()) {
        return false;
    }
    navigate(QString::fromLatin1(kDebugRoute));
    return true;
}

// Any kind other than "private" is treated as a group row. Without services, and so without
// dictionaries, it returns a non-draft line with empty text.
QVariantMap ConversationListController::previewLine(
    const QVariant &preview, const QString &draft, const QString &kind) const
{
    if (!m_services) {
        return {{QStringLiteral("draft"), false}, {QStringLiteral("text"), QString()}};
    }
    const PreviewLine line = chat::previewLine(previewTextOf(preview), draft,
        kind == u"private" ? RowKind::Private : RowKind::Group, *m_services->options().i18n);
    return {{QStringLiteral("draft"), line.draft}, {QStringLiteral("text"), line.text}};
}

QString ConversationListController::badgeText(double count)
{
    // QML numbers arrive as double; the cast truncates toward zero, so 2.7 shows "2" and 150 shows
    // "99+".
    return unreadBadgeText(qint64(count));
}

QString ConversationListController::groupTitle(const QString &displayName) const
{
    // Without dictionaries there is no default title, so a blank name stays blank.
    return m_services ? chat::groupTitle(displayName, *m_services->options().i18n) : displayName.trimmed();
}

QString ConversationListController::privateTitle(const QVariant &members) const
{
    return m_services ? chat::privateTitle(AvatarRules::membersFrom(members), *m_services->options().i18n) : QString();
}

QVariant ConversationListController::agentAvatar(const QVariant &members)
{
    const auto avatar = chat::agentAvatar(AvatarRules::membersFrom(members));
    return avatar ? QVariant(*avatar) : QVariant();
}

// Every store change updates the remembered chat position and notifies bindings. The list-shown
// event is recorded at most once per controller: the first time the store is "ready" after
// start(). m_shownRecorded is never reset.
void ConversationListController::onStoreChanged()
{
    rememberOpenChatPlace();
    emit stateChanged();
    if (!m_started || m_shownRecorded || !m_services) {
        return;
    }
    auto *store = m_services->options().conversations;
    if (store->status() != QLatin1String(messaging::CONVERSATIONS_READY)) {
        return;
    }
    m_shownRecorded = true;
    track(QString::fromLatin1(core::AnalyticsEvent::ChatConversationListShow), listShowProps(store->groups()));
}

// Drafts that are blank after trimming are dropped. draftsChanged fires only when the resulting
// map differs, so rows are not rebound for changes that alter nothing.
void ConversationListController::reloadDrafts()
{
    QVariantMap drafts;
    if (m_services && m_services->options().drafts != nullptr) {
        const auto all = m_services->options().drafts->byConversation();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            if (!it.value().trimmed().isEmpty()) {
                drafts.insert(it.key(), it.value());
            }
        }
    }
    if (drafts != m_drafts) {
        m_drafts = drafts;
        emit draftsChanged();
    }
}

// Analytics is optional; without it, events are dropped.
void ConversationListController::track(const QString &name, const QJsonObject &props) const
{
    if (m_services && m_services->options().analytics != nullptr) {
        m_services->options().analytics->safeTrack(name, props);
    }
}

// Without a navigate callback, openGroup, openPrivate, addIsland and openDebug do not change the
// route.
void ConversationListController::navigate(const QString &href) const
{
    if (m_services && m_services->options().navigate) {
        m_services->options().navigate(href);
    }
}

} // namespace kelo::chat
