// The whole chat screen on the offscreen platform, over a scripted messaging service: an island's
// group chat with every kind of message, the private chat with Rova and a waiting island with its
// invite code. It also renders each to a PNG file under build/screenshots/chat for looking at.
#include "chat/messages/BubbleImage.h"
#include "chat/messages/CardTracker.h"
#include "chat/screen/ChatIslandServices.h"
#include "chat/ui/AlertDialogStore.h"
#include "chat/ui/ToastStore.h"
#include "core/HttpClient.h"
#include "core/LocalStorage.h"
#include "core/analytics/Analytics.h"
#include "core/i18n/Dictionary.h"
#include "core/i18n/I18n.h"
#include "frame/Router.h"
#include "messaging/AppRealtime.h"
#include "messaging/ConversationsStore.h"
#include "messaging/GroupCountStore.h"
#include "messaging/ImApi.h"
#include "messaging/MessageUploader.h"
#include "messaging/RealtimeManager.h"
#include "messaging/SessionSource.h"
#include "messaging/chat/AgentTypingStore.h"
#include "messaging/chat/ChatController.h"
#include "messaging/chat/ChatDraftStore.h"
#include "messaging/chat/ChatSessionApi.h"
#include "messaging/chat/ChatSessionDeps.h"
#include "messaging/chat/MessageCacheStore.h"
#include "messaging/send/UnsentMessageStore.h"
#include "shell/FontRegistry.h"
#include "shell/QmlSingleton.h"
#include "tests/chat_session/NoUploads.h"
#include "tests/messaging/FakeSocket.h"
#include "tests/messaging/ManualClock.h"
#include "tests/support/PictureServer.h"

#include <QAccessible>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>
#include <stdexcept>

// Loads the real chat screen QML against an in-memory World and checks it by walking the item tree
// for named items. The QML modules come from the Kelo plugins imported here, and the service calls
// come from ScriptedChatApi tables. Each test builds a fresh World and may fill conversation g1 or
// dm1 through Thread. It then opens a Screen or Header view, which gets the World's objects as QML
// singletons before its source loads. The find, texts and rowTexts helpers count only visible
// items, so hidden delegates and closed popups read as absent, and save writes chosen states to
// PNG files after a settling wait.
Q_IMPORT_QML_PLUGIN(Kelo_ChatScreenPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatMessagesPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatListPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatSessionPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_MessagingPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_FramePlugin)
Q_IMPORT_QML_PLUGIN(Kelo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_I18nPlugin)

using namespace kelo::messaging;
using kelo::core::ImMessage;
using kelo::core::ImParticipantItem;

namespace {

// The picture the image bubble shows.
QImage pierPicture()
{
    // A 200 by 400 picture, half as wide as it is tall, so the image bubble's fitted size can be
    // checked against its proportions.
    QImage picture(200, 400, QImage::Format_ARGB32);
    picture.fill(QColor("#BFE3F2"));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#F6C453"));
    painter.drawEllipse(QRectF(60, 60, 80, 80));
    painter.setBrush(QColor("#3E7CB1"));
    painter.drawRect(QRectF(0, 260, 200, 140));
    painter.end();
    return picture;
}

// The avatar is assigned only when one is given, so the agent built without one keeps the field's
// default rather than an empty string.
ImParticipantItem person(const QString &id, const QString &type, const QString &name, const QString &avatar = {})
{
    ImParticipantItem item;
    item.participantId = id;
    item.participantType = type;
    item.displayName = name;
    if (!avatar.isEmpty()) {
        item.avatar = avatar;
    }
    return item;
}

// Messages of one conversation, numbered in order, a minute apart and ending a minute ago.
class Thread {
public:
    // Every message added takes this conversation id, so a Thread never mixes conversations.
    explicit Thread(QString conversationId)
        : m_conversationId(std::move(conversationId))
    {
    }

    // Appends one NORMAL message and returns a reference to it. The reference stays valid only
    // until the next add, because append may reallocate the list, so callers set extra fields
    // straight away, as fillGroup does with m5 and m7.
    ImMessage &add(const QString &id, const QString &sender, const QString &type, const QJsonObject &payload,
        const QString &preview = {})
    {
        ImMessage m;
        m.messageId = id;
        m.conversationId = m_conversationId;
        // Sequence numbers start at 1 and follow the order of adding: the third message added gets
        // 3.0.
        m.conversationSeq = double(messages.size() + 1);
        m.senderParticipantId = sender;
        m.messageType = type;
        m.displayStatus = QStringLiteral("NORMAL");
        m.displayPayload = payload;
        m.displayTextPreview = preview;
        messages.append(m);
        // All timestamps are restamped on every add, so spacing stays one minute however long the
        // thread grows. For n messages the start is now minus (n + 30) minutes, and message i
        // lands at start plus i + 1 minutes. With seven messages, the first is 36 minutes ago and
        // the last is 30 minutes ago.
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60 * (messages.size() + 30));
        for (qsizetype i = 0; i < messages.size(); ++i) {
            messages[i].serverReceivedAt = start.addSecs(60 * (i + 1)).toString(Qt::ISODateWithMs);
        }
        return messages.last();
    }
    ImMessage &text(const QString &id, const QString &sender, const QString &text)
    {
        // The text doubles as the preview line, so a list preview of the message shows the same
        // words.
        return add(id, sender, QStringLiteral("TEXT"), {{QStringLiteral("text"), text}}, text);
    }

    // Public so tests can copy the whole list into ScriptedChatApi::messages or edit single
    // entries.
    QList<ImMessage> messages;

private:
    QString m_conversationId;
};

// The chat's service calls from tables: participants and one page of messages per conversation.
class ScriptedChatApi final : public ChatSessionApi {
public:
    // Keyed by conversation id. An id missing here yields a default-constructed list, with no
    // participants and no own id.
    QHash<QString, kelo::core::ImParticipantList> participants;
    QHash<QString, QList<ImMessage>> messages;
    // Counts every fetchMessages call, including paging and polling ones, so a test can tell
    // whether polling happened over a span of clock time.
    int fetches = 0;

    QCoro::Task<kelo::core::ImEndpointUpsertResponse> upsertEndpoint(EndpointDeviceInfo) override
    {
        // Every endpoint registration succeeds with the fixed endpoint id "ep-1".
        co_return kelo::core::ImEndpointUpsertResponse {QStringLiteral("ep-1"), {}, {}};
    }
    QCoro::Task<kelo::core::ImParticipantList> listParticipants(QString id) override
    {
        co_return participants.value(id);
    }
    // Only the first load of a conversation gets its table; any request anchored after or before a
    // sequence gets an empty page. Because hasMore is always false, the screen never asks for
    // older history, and a poll never brings new rows.
    QCoro::Task<kelo::core::ImMessagePage> fetchMessages(QString id, FetchMessagesOptions options) override
    {
        ++fetches;
        kelo::core::ImMessagePage page;
        if (!options.afterSeq && !options.beforeSeq) {
            page.items = messages.value(id);
        }
        page.hasMore = false;
        co_return page;
    }
    // Marking read is accepted and ignored, so opening a chat never fails on it.
    QCoro::Task<> markRead(QString, MarkReadBody) override { co_return; }
};

// The agent's reply in g1, made to exercise bold text, a two-column table, a fenced code block and
// a link in one bubble. The table's longest cell is what the width check in
// groupChatShowsEveryKindOfMessage relies on.
const char *kAgentMarkdown = "**Ready!** Here is the plan for tonight:\n\n"
                             "| Stop | Time |\n|---|---|\n| Pier | 18:00 |\n| Lighthouse | 19:30 |\n\n"
                             "```\nremind me at 17:45\n```\n\n"
                             "See [the tide table](https://example.com/tides) -- it's \"calm\".";

// The card payload parsed from literal JSON. It has two choice items, the first with a "say"
// action carrying a text and the second with an action type the screen does not handle. It also
// has a ticket with two members and an invite code. cardEntriesAct and untrustedTextIsShownAsTyped
// both rely on this shape.
QJsonObject ticketCard()
{
    return QJsonDocument::fromJson(
        "{\"schema\":\"kelo.card.message.v1\",\"cardInstanceId\":\"ci-7\",\"card\":{\"type"
        "\":\"onboarding.choice_list\",\"data\":{\"description\":\"Welcome aboard, you "
        "two. Where to first?\",\"items\":[{\"id\":\"guide\",\"title\":\"Adopt the octopu"
        "s\",\"subtitle\":\"Give Rova a name\",\"action\":{\"type\":\"say\",\"payload\":{\"te"
        "xt\":\"Let's adopt Rova\"}}},{\"id\":\"far\",\"title\":\"Somewhere else\",\"action"
        "\":{\"type\":\"dance\",\"payload\":{}}}],\"ticket\":{\"statusText\":\"\",\"foundedAt"
        "\":\"2026-12-01\",\"members\":[{\"name\":\"Kai\",\"avatarKey\":\"preset:3-1\"},{\"na"
        "me\":\"Amy\",\"avatarKey\":\"preset:3-2\"}],\"code\":{\"value\":\"K7QX\",\"voided\":f"
        "alse}}}}}")
        .object();
}

// Every dependency of the screen over the scripted service, and the three conversations: the
// island "Pier 9" (g1), the private chat with Rova (dm1) and a waiting island (w1).
struct World {
    // Members are built in declaration order, not in the order of this list. Each one used here,
    // such as clock, sockets, session, dir or uploads, is therefore declared above the member that
    // takes it. Moving a declaration below its user would hand over an unbuilt object. The HTTP
    // client points at a local address the tests never serve, and it has a one-second timeout, so
    // real service calls fail quickly.
    World()
        : http(kelo::core::HttpClientOptions {
            [] { return QStringLiteral("http://127.0.0.1:9"); }, {}, {}, {}, {}, {}, std::chrono::milliseconds(1000)})
        , im(http)
        , groupCount([this]() -> QCoro::Task<GroupList> { co_return islands; }, session)
        , conversations(groupCount, session)
        , realtime(RealtimeManagerOptions {createAppRealtimeClient({[] { return QStringLiteral("ws://h/ws"); },
                                               [this] { return session.accessToken(); }, &clock, sockets.factory()}),
              {}})
        , cache(&session)
        , typing(clock, &session)
        , storage(dir.filePath(QStringLiteral("s.json")))
        , drafts(storage, session, clock)
        , unsent(storage, QStringLiteral("u-1"))
        , analytics(sink)
        , context(ChatSessionDeps {api, im, realtime, cache, typing, drafts, groupCount, conversations, analytics,
              clock, [] { return QStringLiteral("app-test"); }, &uploads, [this] { return &unsent; }})
        , cards(&analytics,
              [](const QString &link) -> std::optional<QString> {
                  // Only app-internal paths pass through: "/spaces" comes back as itself, while a
                  // link with a scheme, such as an https one, yields nullopt.
                  return link.startsWith(QLatin1Char('/')) ? std::optional<QString>(link) : std::nullopt;
              })
        , islandServices(kelo::chat::ChatIslandServices::Options {
              [this](QString conversationId) -> QCoro::Task<std::optional<kelo::spaces::PairStatus>> {
                  // Records each conversation the screen asks about, so a test can check it was
                  // asked exactly once, and for which chat.
                  pairStatusAsked << conversationId;
                  // Every conversation gets the same pending pairing for space S2 and conversation
                  // w1, carrying the invite code K7QX that waitingIslandShowsItsInviteCode looks
                  // for.
                  co_return kelo::spaces::PairStatus {QStringLiteral("PENDING"), QStringLiteral("S2"),
                      QStringLiteral("K7QX"), QStringLiteral("w1"), {}, {}};
              },
              [this](QString spaceNo, kelo::spaces::GameplayEvent event) -> QCoro::Task<> {
                  // One row per gameplay report, with a missing client event id stored as an empty
                  // string, so a test can tell whether one was sent.
                  reports << QStringList {spaceNo, event.conversationId, event.gameplayType, event.action,
                      event.clientEventId.value_or(QString())};
                  co_return;
              }})
    {
        // The session is marked signed in before any screen opens, and the realtime client reads
        // its access token from here.
        session.set(QString::fromLatin1(SESSION_AUTHED), QStringLiteral("u-1"), QStringLiteral("t"));
        const auto me = person(
            QStringLiteral("p-me"), QStringLiteral("USER"), QStringLiteral("Kai"), QStringLiteral("preset:3-1"));
        const auto amy = person(
            QStringLiteral("p-amy"), QStringLiteral("USER"), QStringLiteral("Amy"), QStringLiteral("preset:3-2"));
        const auto rova = person(QStringLiteral("p-rova"), QStringLiteral("AI_AGENT"), QStringLiteral("Rova"));
        // Each participant list names p-me as the viewer, which is how the screen can tell the
        // viewer's own bubbles from others'.
        const auto list = [](const QList<ImParticipantItem> &people) {
            kelo::core::ImParticipantList out;
            out.myParticipantId = QStringLiteral("p-me");
            out.participants = people;
            return out;
        };
        api.participants.insert(QStringLiteral("g1"), list({me, amy, rova}));
        api.participants.insert(QStringLiteral("dm1"), list({me, rova}));
        // The waiting island w1 and the private chat dm1 both hold only p-me and the agent. p-amy
        // is a participant only in g1.
        api.participants.insert(QStringLiteral("w1"), list({me, rova}));

        // The island g1 links its private agent chat dm1 through directAi.
        kelo::core::GroupSummary pier;
        pier.spaceNo = QStringLiteral("S1");
        pier.conversationId = QStringLiteral("g1");
        pier.displayName = QStringLiteral("Pier 9");
        pier.members = QList<ImParticipantItem> {me, amy, rova};
        pier.directAi = kelo::core::GroupSummaryDirectAi {QStringLiteral("dm1"), {}, {}, {}};
        // The waiting island has no display name.
        kelo::core::GroupSummary waiting;
        waiting.spaceNo = QStringLiteral("S2");
        waiting.conversationId = QStringLiteral("w1");
        waiting.members = QList<ImParticipantItem> {me, rova};
        // Assigned after construction, yet groupCount already sees these summaries, because its
        // loader lambda reads islands only when the list is fetched.
        islands = {pier, waiting};
    }

    // Fills g1 with one message of each kind, in order m1 to m7, plus one unsent text. The picture
    // and voice URLs are parameters so a test can point them at a PictureServer, or at an address
    // nothing answers on when loading does not matter.
    void fillGroup(const QString &pictureUrl, const QString &clipUrl)
    {
        Thread g(QStringLiteral("g1"));
        g.text(QStringLiteral("m1"), QStringLiteral("p-amy"), QStringLiteral("Morning @Rova! Ready for the pier?"));
        g.text(QStringLiteral("m2"), QStringLiteral("p-rova"), QString::fromUtf8(kAgentMarkdown));
        // The declared size, 1000 by 2000, is one to two like the served picture, and the test
        // expects the same proportions in the 140 by 280 bubble.
        g.add(QStringLiteral("m3"), QStringLiteral("p-amy"), QStringLiteral("IMAGE"),
            {{QStringLiteral("image"),
                QJsonObject {{QStringLiteral("url"), pictureUrl}, {QStringLiteral("objectKey"), QStringLiteral("k/m3")},
                    {QStringLiteral("width"), 1000}, {QStringLiteral("height"), 2000}}}});
        // 12000 ms is the clip length the row must show as 0:12.
        g.add(QStringLiteral("m4"), QStringLiteral("p-amy"), QStringLiteral("VOICE"),
            {{QStringLiteral("audio"),
                QJsonObject {{QStringLiteral("url"), clipUrl}, {QStringLiteral("durationMs"), 12000}}}});
        // m5 is sent by p-me and quotes m2, so the screen shows it as the viewer's own reply with
        // a quote block. rightClickOpensTheMenuAndCopies copies its text.
        ImMessage &reply = g.text(QStringLiteral("m5"), QStringLiteral("p-me"), QStringLiteral("Count me in!"));
        reply.quotedMessage = kelo::core::ImQuotedMessage {QStringLiteral("m2"), QStringLiteral("p-rova"),
            QStringLiteral("Rova"), QStringLiteral("TEXT"), QStringLiteral("NORMAL"), QStringLiteral("AVAILABLE"),
            QStringLiteral("Ready! Here is the plan for tonight")};
        g.add(QStringLiteral("m6"), QStringLiteral("p-rova"), QStringLiteral("CARD"), ticketCard());
        // m7 is set to RECALLED straight after it is added, so it reaches the screen only as a
        // recalled message and the test finds a system row in its place.
        g.text(QStringLiteral("m7"), QStringLiteral("p-amy"), QStringLiteral("oops")).displayStatus
            = QStringLiteral("RECALLED");
        // Copied here after all seven are added, so later edits to g do not reach the table.
        api.messages.insert(QStringLiteral("g1"), g.messages);
        // A text that could not be sent before: it comes back as a failed row.
        unsent.add(QStringLiteral("g1"),
            UnsentText {QStringLiteral("c-failed"), QStringLiteral("Did everyone get the ticket?"), {}, {},
                QDateTime::currentMSecsSinceEpoch()});
    }

    // Fills dm1 with three texts. d2's sender, p-amy, is not among dm1's participants, and
    // privateChatLeavesOtherPeopleOut checks that this row is never shown.
    void fillPrivate()
    {
        Thread d(QStringLiteral("dm1"));
        d.text(QStringLiteral("d1"), QStringLiteral("p-me"), QStringLiteral("Can you keep a secret?"));
        d.text(QStringLiteral("d2"), QStringLiteral("p-amy"), QStringLiteral("Amy should never show here"));
        d.text(QStringLiteral("d3"), QStringLiteral("p-rova"), QStringLiteral("Always. *Only you and I* see this."));
        api.messages.insert(QStringLiteral("dm1"), d.messages);
    }

    test_support::ManualClock clock;
    ManualSessionSource session;
    kelo::core::HttpClient http;
    ImApi im;
    ScriptedChatApi api;
    GroupList islands;
    GroupCountStore groupCount;
    ConversationsStore conversations;
    test_support::FakeSocketFactory sockets;
    RealtimeManager realtime;
    MessageCacheStore cache;
    AgentTypingStore typing;
    QTemporaryDir dir;
    kelo::core::LocalStorage storage;
    ChatDraftStore drafts;
    UnsentMessageStore unsent;
    chat_test::NoUploads uploads;
    // Shared with Analytics, and kept here so tests can read the events recorded under a given
    // name.
    std::shared_ptr<kelo::core::RecordingSink> sink = std::make_shared<kelo::core::RecordingSink>();
    kelo::core::Analytics analytics;
    // Gathers every chat-session dependency by reference, so it must outlive every Screen built
    // over this World.
    ChatSessionContext context;
    kelo::i18n::I18n i18n {QStringLiteral("en-US"), kelo::i18n::RESOURCES()};
    kelo::frame::Router router {QStringLiteral("/")};
    kelo::chat::CardTracker cards;
    QStringList pairStatusAsked;
    // Filled by the gameplay reporter in ChatIslandServices.
    QList<QStringList> reports; // gameplay reports: space, conversation, type, action, client event id
    kelo::chat::ChatIslandServices islandServices;
    kelo::ui::ToastStore toasts;
    kelo::ui::AlertDialogStore alerts;
};

struct Screen {
    // The singletons must be provided before setSource, since the QML resolves them while it
    // loads. The initial params must be set before setSource too, because they apply only to the
    // root object that setSource creates. The view borrows the World's objects, so the World must
    // outlive the Screen.
    Screen(World &world, const QString &conversationId, const QString &kind)
    {
        QQmlEngine &engine = *view.engine();
        kelo::provideQmlSingleton(engine, &world.context);
        kelo::provideQmlSingleton(engine, &world.conversations);
        kelo::provideQmlSingleton(engine, &world.groupCount);
        kelo::provideQmlSingleton(engine, &world.drafts);
        kelo::provideQmlSingleton(engine, &world.router);
        kelo::provideQmlSingleton(engine, &world.i18n);
        kelo::provideQmlSingleton(engine, &world.cards);
        kelo::provideQmlSingleton(engine, &world.islandServices);
        kelo::provideQmlSingleton(engine, &world.toasts);
        kelo::provideQmlSingleton(engine, &world.alerts);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setInitialProperties({{QStringLiteral("params"),
            QVariantMap {{QStringLiteral("conversationId"), conversationId}, {QStringLiteral("kind"), kind}}}});
        // The root item follows the view's 480 by 900 size, so layout checks and screenshots see a
        // phone-sized screen.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(480, 900);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Kelo/ChatScreen/qml/ChatScreen.qml")));
        view.show();
    }
    QQuickItem *root() const { return view.rootObject(); }
    // Only the first load error is returned, for the failure message when root() is null.
    QString errors() const { return view.errors().isEmpty() ? QString() : view.errors().constFirst().toString(); }

    QQuickView view;
};

// The chat header alone, with the given properties, over the world's singletons.
struct Header {
    // Only the i18n and router singletons are provided, so the header cannot reach a chat session.
    // Its phase and wsStatus come in only through the given properties.
    Header(World &world, const QVariantMap &properties)
    {
        QQmlEngine &engine = *view.engine();
        kelo::provideQmlSingleton(engine, &world.i18n);
        kelo::provideQmlSingleton(engine, &world.router);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setInitialProperties(properties);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(480, 56);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Kelo/ChatScreen/qml/ChatHeader.qml")));
        view.show();
    }
    QQuickItem *root() const { return view.rootObject(); }
    QString errors() const { return view.errors().isEmpty() ? QString() : view.errors().constFirst().toString(); }

    QQuickView view;
};

// Depth-first search that includes hidden items and the root itself, and returns nothing for a
// null root. Callers choose whether visibility matters.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item == nullptr) {
        return;
    }
    if (item->objectName() == name) {
        out.append(item);
    }
    for (QQuickItem *child : item->childItems()) {
        collect(child, name, out);
    }
}

// Returns the first visible item with the name, in depth-first order, or nullptr when there is
// none or the root is null. Nesting calls such as find(find(root, row), part) is therefore allowed
// even when the row is missing.
QQuickItem *find(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> all;
    collect(root, name, all);
    for (QQuickItem *item : all) {
        if (item->isVisible()) {
            return item;
        }
    }
    return nullptr;
}

// Joins the texts of every visible match with '|'. Two visible matches reading "A" and "B" give
// "A|B", and no match gives an empty string, so a test can compare against one exact string.
QString texts(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> all;
    collect(root, name, all);
    QStringList out;
    for (QQuickItem *item : all) {
        if (item->isVisible()) {
            out << item->property("text").toString();
        }
    }
    return out.join(QLatin1Char('|'));
}

// The texts of the message rows shown.
QStringList rowTexts(QQuickItem *root)
{
    // Matches by the "messageRow-" name prefix rather than one exact name, collecting every
    // visible row in tree order whatever its message id.
    QList<QQuickItem *> all;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName().startsWith(QLatin1String("messageRow-")) && item->isVisible()) {
            all.append(item);
        }
        for (QQuickItem *child : item->childItems()) {
            walk(child);
        }
    };
    walk(root);
    QStringList out;
    for (QQuickItem *item : all) {
        out << item->property("text").toString();
    }
    return out;
}

void click(QQuickView &view, QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
{
    // A null item fails the test and returns from this helper before any click. The calling test
    // keeps running, so later checks may report more failures.
    QVERIFY(item);
    // The item's centre is mapped into scene coordinates, because QTest clicks on the window, not
    // on the item.
    QTest::mouseClick(
        &view, button, Qt::NoModifier, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

void save(QQuickView &view, const QString &name)
{
    // KELO_SCREENSHOT_DIR is joined to the subfolder at compile time. mkpath creates the folder on
    // first use and leaves an existing one as it is.
    const QString dir = QStringLiteral(KELO_SCREENSHOT_DIR "/chat");
    QDir().mkpath(dir);
    // A fixed wait rather than a condition, so pictures still loading after 400 ms are caught
    // mid-way in the image.
    QTest::qWait(400); // pictures and layout settle
    const QImage shot = view.grabWindow();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QDir(dir).filePath(name)));
}

// Presses `item` the way a screen reader does: its accessible press action. False without one.
bool pressAccessibly(QQuickItem *item)
{
    // Each step tolerates a null from the step before, so a missing item, a missing accessible
    // interface and a missing action interface all end in false.
    QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
    if (actions == nullptr || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
        return false;
    }
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

void scrollList(QQuickItem *root, double contentY)
{
    // Sets contentY directly instead of dragging, so the list jumps at once without flicking. A
    // contentY equal to the list's originY shows its top end, where the oldest rows are.
    QQuickItem *list = find(root, QStringLiteral("chatList"));
    QVERIFY(list);
    list->setProperty("contentY", contentY);
    QTest::qWait(100);
}

} // namespace

// Each test builds its own World and views, so nothing carries over from one test to the next
// apart from the settings made in initTestCase and the system clipboard.
class TestChatScreenQml : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode sends QStandardPaths lookups to test locations, so no run reads or writes the
        // user's real application data.
        QStandardPaths::setTestModeEnabled(true);
        // Set once, before any QML view is created, so every screen in the run starts with this
        // variable in its environment.
        qputenv("KELO_REDUCE_MOTION", "1");
        // Registered before any view, so every text, and the font metrics measured in
        // untrustedTextIsShownAsTyped, use the design fonts.
        kelo::shell::FontRegistry::registerDesignFonts();
    }

    void groupChatShowsEveryKindOfMessage()
    {
        // The picture server must outlive the screen, because the image bubble loads pier.png from
        // it while the test runs.
        kelo::testing::PictureServer pictures(pierPicture());
        World world;
        world.fillGroup(pictures.url(QStringLiteral("pier.png")), pictures.url(QStringLiteral("hello.m4a")));
        Screen screen(world, QStringLiteral("g1"), QStringLiteral("group"));
        QVERIFY2(screen.root(), qPrintable(screen.errors()));
        // Waiting for the failed row waits for both the fetched page and the unsent text to reach
        // the list, so the checks below see the full conversation.
        QTRY_VERIFY(find(screen.root(), QStringLiteral("messageRow-c-failed")));
        QTRY_COMPARE(texts(screen.root(), QStringLiteral("chatTitle")), QStringLiteral("Pier 9"));

        // Newest end: the recalled row, the card and the failed text with its retry.
        QCOMPARE(texts(screen.root(), QStringLiteral("systemRow")), QStringLiteral("Amy recalled a message"));
        // The recalled m7 appears only as the system row checked above, never as a message row of
        // its own.
        QVERIFY(!find(screen.root(), QStringLiteral("messageRow-m7")));
        QQuickItem *failed = find(screen.root(), QStringLiteral("messageRow-c-failed"));
        QVERIFY(find(failed, QStringLiteral("bubbleFailedLine")));
        QVERIFY(find(failed, QStringLiteral("bubbleFailedLine"))->property("text").toString().contains("Retry"));
        QQuickItem *card = find(screen.root(), QStringLiteral("messageRow-m6"));
        QVERIFY(card && find(card, QStringLiteral("firstMeetTicketCard")));
        // The names come from the ticket's members, joined with " × ".
        QCOMPARE(texts(card, QStringLiteral("ticketMemberNames")), QStringLiteral("Kai × Amy"));
        save(screen.view, QStringLiteral("group-newest.png"));

        // Further up: text with a mention, the agent's Markdown, the picture, the voice and the quote.
        QQuickItem *quoted = find(screen.root(), QStringLiteral("messageRow-m5"));
        QVERIFY(quoted && find(quoted, QStringLiteral("quotedMessageBlock")));
        QVERIFY(texts(quoted, QStringLiteral("quotedMessageText")).contains("Ready! Here is the plan"));
        // The screen opens at the newest end, so the list is moved to its top before the older
        // rows are inspected.
        scrollList(screen.root(), find(screen.root(), QStringLiteral("chatList"))->property("originY").toDouble());
        QQuickItem *markdown = find(screen.root(), QStringLiteral("messageRow-m2"));
        QVERIFY(markdown);
        QQuickItem *table = find(markdown, QStringLiteral("markdownTable"));
        QVERIFY(table);
        // Each column is as wide as its widest cell ("Lighthouse" is wider than the 84-point minimum).
        QVERIFY2(table->width() > 2 * 84 + 2, qPrintable(QString::number(table->width())));
        QVERIFY(find(markdown, QStringLiteral("markdownCode")));
        QVERIFY(find(find(screen.root(), QStringLiteral("messageRow-m1")), QStringLiteral("bubbleAvatar")));
        QQuickItem *image = find(find(screen.root(), QStringLiteral("messageRow-m3")), QStringLiteral("bubbleImage"));
        QVERIFY(image);
        // The declared 1000 by 2000 picture is drawn at 140 by 280, keeping its one-to-two
        // proportions.
        QCOMPARE(QSizeF(image->width(), image->height()), QSizeF(140, 280));
        QQuickItem *voice = find(screen.root(), QStringLiteral("messageRow-m4"));
        QVERIFY(voice);
        QCOMPARE(texts(voice, QStringLiteral("voiceDuration")), QStringLiteral("0:12"));
        // The picture arrives from the server asynchronously, so this retries until the image
        // reports Ready, before the screenshot is taken.
        QTRY_COMPARE(find(image, QStringLiteral("imageBubblePicture"))->property("status").toInt(),
            int(kelo::chat::BubbleImage::Ready));
        save(screen.view, QStringLiteral("group-oldest.png"));
    }

    // A screen reader opens a picture and closes its preview with the press action, as a tap does.
    void screenReaderOpensAndClosesAPicture()
    {
        kelo::testing::PictureServer pictures(pierPicture());
        World world;
        world.fillGroup(pictures.url(QStringLiteral("pier.png")), pictures.url(QStringLiteral("hello.m4a")));
        Screen screen(world, QStringLiteral("g1"), QStringLiteral("group"));
        QVERIFY2(screen.root(), qPrintable(screen.errors()));
        QTRY_VERIFY(find(screen.root(), QStringLiteral("messageRow-m5")));
        // m3 sits near the top of g1, so the list is scrolled there first.
        scrollList(screen.root(), find(screen.root(), QStringLiteral("chatList"))->property("originY").toDouble());
        QQuickItem *bubble = nullptr;
        // The bubble is looked up again on each retry, since the row may only come into view after
        // the scroll has been laid out.
        QTRY_VERIFY((bubble = find(find(screen.root(), QStringLiteral("messageRow-m3")), QStringLiteral("bubbleImage")))
            != nullptr);
        // Checked before the press, so the preview found afterwards can only have been opened by
        // it.
        QVERIFY(!find(screen.root(), QStringLiteral("imagePreview")));
        QVERIFY(pressAccessibly(bubble));
        QTRY_VERIFY(find(screen.root(), QStringLiteral("imagePreview")));
        QVERIFY(pressAccessibly(find(screen.root(), QStringLiteral("imagePreviewClose"))));
        QTRY_VERIFY(!find(screen.root(), QStringLiteral("imagePreview")));
    }

    // A right click on a bubble opens the message menu at it; Copy puts the text on the clipboard.
    void rightClickOpensTheMenuAndCopies()
    {
        World world;
        // Pictures and voice point at an address nothing answers on, because this test does not
        // depend on them loading.
        world.fillGroup(QStringLiteral("http://127.0.0.1:9/x.png"), QStringLiteral("http://127.0.0.1:9/x.m4a"));
        Screen screen(world, QStringLiteral("g1"), QStringLiteral("group"));
        QVERIFY2(screen.root(), qPrintable(screen.errors()));
        QTRY_VERIFY(find(screen.root(), QStringLiteral("messageRow-m5")));
        QQuickItem *bubble = find(find(screen.root(), QStringLiteral("messageRow-m5")), QStringLiteral("bubbleBody"));
        QVERIFY(bubble);
        const QPoint at = bubble->mapToScene(QPointF(bubble->width() / 2, bubble->height() / 2)).toPoint();
        QTest::mouseClick(&screen.view, Qt::RightButton, Qt::NoModifier, at);
        QTRY_VERIFY(find(screen.root(), QStringLiteral("menu-copy")));
        save(screen.view, QStringLiteral("group-menu.png"));
        QQuickItem *copy = find(screen.root(), QStringLiteral("menu-copy"));
        // Cleared first, so the comparison below can only pass if Copy put the text there.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(&screen.view, Qt::LeftButton, Qt::NoModifier,
            copy->mapToScene(QPointF(copy->width() / 2, copy->height() / 2)).toPoint());
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Count me in!"));
        // The menu closes by itself after Copy.
        QTRY_VERIFY(!find(screen.root(), QStringLiteral("menu-copy")));

        // A pending (unsent) message opens no menu.
        QQuickItem *failed
            = find(find(screen.root(), QStringLiteral("messageRow-c-failed")), QStringLiteral("bubbleBody"));
        QVERIFY(failed);
        QTest::mouseClick(&screen.view, Qt::RightButton, Qt::NoModifier,
            failed->mapToScene(QPointF(failed->width() / 2, failed->height() / 2)).toPoint());
        // Absence cannot be waited for the way presence can, so a short fixed wait gives the menu
        // time to appear before the check that it did not.
        QTest::qWait(100);
        QVERIFY(!find(screen.root(), QStringLiteral("menu-copy")));
    }

    // Recall asks first; the outcome of the request shows as a toast (here the service is out of
    // reach: "network").
    void recallAsksFirstAndToastsTheOutcome()
    {
        World world;
        world.fillGroup(QStringLiteral("http://127.0.0.1:9/x.png"), QStringLiteral("http://127.0.0.1:9/x.m4a"));
        // A reference into the scripted table, so appending m8 below changes what the screen will
        // fetch.
        auto &messages = world.api.messages[QStringLiteral("g1")];
        Thread extra(QStringLiteral("g1"));
        // A separate Thread is used only to build the message. Its sequence and time are then
        // replaced, making m8 the eighth message in g1 and placing it 10 seconds ago, newer than
        // every message from fillGroup.
        ImMessage mine = extra.text(QStringLiteral("m8"), QStringLiteral("p-me"), QStringLiteral("Typo hre"));
        mine.conversationSeq = double(messages.size() + 1);
        mine.serverReceivedAt = QDateTime::currentDateTimeUtc().addSecs(-10).toString(Qt::ISODateWithMs);
        messages.append(mine);
        Screen screen(world, QStringLiteral("g1"), QStringLiteral("group"));
        QVERIFY2(screen.root(), qPrintable(screen.errors()));
        QTRY_VERIFY(find(screen.root(), QStringLiteral("messageRow-m8")));

        click(screen.view, find(find(screen.root(), QStringLiteral("messageRow-m8")), QStringLiteral("bubbleBody")),
            Qt::RightButton);
        QTRY_VERIFY(find(screen.root(), QStringLiteral("menu-recall")));
        click(screen.view, find(screen.root(), QStringLiteral("menu-recall")));
        // The alert store is read directly rather than through the view, so the check covers what
        // was asked for, not how a dialog draws it.
        QTRY_VERIFY(world.alerts.isShown());
        QCOMPARE(world.alerts.headline(), QStringLiteral("Recall this message?"));
        const QVariantList buttons = world.alerts.buttonList();
        QCOMPARE(buttons.size(), 2);
        // The second of the two buttons, index 1, confirms the recall, and it is marked
        // destructive.
        QCOMPARE(buttons.at(1).toMap().value(QStringLiteral("style")).toString(), QStringLiteral("destructive"));
        // Empty before confirming, so the toast below can only come from the confirmed request.
        QVERIFY(world.toasts.message().isEmpty());
        // The confirmation goes to the unanswered HTTP address set up in World, so the request
        // fails and the row stays as it was.
        world.alerts.press(1);
        QTRY_COMPARE(world.toasts.message(), QStringLiteral("Recall failed. Please try again"));
        QVERIFY(find(screen.root(), QStringLiteral("messageRow-m8"))); // still there, not recalled
    }

    // A card entry that says something sends its text; the guide entry is also reported for the
    // island. A dimmed entry does nothing.
    void cardEntriesAct()
    {
        World world;
        world.fillGroup(QStringLiteral("http://127.0.0.1:9/x.png"), QStringLiteral("http://127.0.0.1:9/x.m4a"));
        Screen screen(world, QStringLiteral("g1"), QStringLiteral("group"));
        QVERIFY2(screen.root(), qPrintable(screen.errors()));
        QTRY_VERIFY(find(screen.root(), QStringLiteral("messageRow-m6")));
        QList<QQuickItem *> entries;
        // The entries come in depth-first order, matching the card's items: index 0 is the "say"
        // entry and index 1 the entry with the unknown action.
        collect(find(screen.root(), QStringLiteral("messageRow-m6")), QStringLiteral("ticketItem"), entries);
        QCOMPARE(entries.size(), 2);
        // Checked before any click, so the text found later can only have been sent by the card
        // entry.
        QVERIFY(!rowTexts(screen.root()).contains(QStringLiteral("Let's adopt Rova")));

        // Clicked first, so the single report and single analytics event checked later can only
        // come from the other entry.
        click(screen.view, entries.at(1)); // "Somewhere else": an unknown action
        QTest::qWait(100);
        QVERIFY(world.reports.isEmpty());
        QCOMPARE(world.sink->propsOf(QStringLiteral("chat_first_meet_card_entry_click")).size(), 0);

        click(screen.view, entries.at(0)); // "Adopt the octopus": say
        QTRY_VERIFY(rowTexts(screen.root()).contains(QStringLiteral("Let's adopt Rova")));
        // One click gives exactly one report.
        QCOMPARE(world.reports.size(), 1);
        const QStringList report = world.reports.first();
        // The report carries the island's space S1 and the conversation g1, followed by the
        // gameplay type and action, plus a client event id that must not be empty.
        QCOMPARE(report.mid(0, 4), QStringList({"S1", "g1", "adopt_octopus", "triggered"}));
        QVERIFY(!report.at(4).isEmpty());
        QCOMPARE(world.sink->propsOf(QStringLiteral("chat_first_meet_card_entry_click")).size(), 1);
    }

    // Names, titles and card texts come from the service and from people: a tag in them is drawn
    // as typed, never read as markup, and a picture it names is not fetched.
    void untrustedTextIsShownAsTyped()
    {
        kelo::testing::PictureServer pictures(pierPicture());
        // The string embeds a URL on the picture server, so any attempt to load it as an image
        // would show up in pictures.connections(), which is checked at the end.
        const QString hostile
            = QStringLiteral("<img src=\"%1\"><a href=\"x\">y</a>").arg(pictures.url(QStringLiteral("x")));
        World world;
        // Set before fillGroup and before any screen opens, so the island list loaded by
        // groupCount already carries the hostile title.
        world.islands[0].displayName = hostile;
        world.fillGroup(QStringLiteral("http://127.0.0.1:9/x.png"), QStringLiteral("http://127.0.0.1:9/x.m4a"));
        // Only g1's participant list is changed here; the p-me and agent entries keep their names.
        auto &people = world.api.participants[QStringLiteral("g1")].participants;
        for (ImParticipantItem &item : people) {
            if (item.participantId == QLatin1String("p-amy")) {
                item.displayName = hostile;
            }
        }
        QList<ImMessage> &messages = world.api.messages[QStringLiteral("g1")];
        for (ImMessage &m : messages) {
            if (m.quotedMessage) {
                m.quotedMessage->senderDisplayName = hostile;
            }
            if (m.messageType == QLatin1String("CARD")) {
                // QJsonObject values are copies, so each nested level is edited and then written
                // back into its parent, from the ticket out to the message payload. Dropping one
                // of these inserts would leave the payload unchanged.
                QJsonObject card = m.displayPayload.value_or(QJsonObject());
                QJsonObject inner = card.value(QStringLiteral("card")).toObject();
                QJsonObject data = inner.value(QStringLiteral("data")).toObject();
                data.insert(QStringLiteral("description"), hostile);
                QJsonObject ticket = data.value(QStringLiteral("ticket")).toObject();
                ticket.insert(QStringLiteral("members"),
                    QJsonArray {QJsonObject {{QStringLiteral("name"), hostile}},
                        QJsonObject {{QStringLiteral("name"), hostile}}});
                ticket.insert(QStringLiteral("statusText"), hostile);
                data.insert(QStringLiteral("ticket"), ticket);
                inner.insert(QStringLiteral("data"), data);
                card.insert(QStringLiteral("card"), inner);
                m.displayPayload = card;
            }
        }
        Screen screen(world, QStringLiteral("g1"), QStringLiteral("group"));
        QVERIFY2(screen.root(), qPrintable(screen.errors()));
        QTRY_VERIFY(find(screen.root(), QStringLiteral("messageRow-m6")));
        QTRY_COMPARE(texts(screen.root(), QStringLiteral("chatTitle")), hostile);

        // Every Text showing the name is as wide as the name typed out (drawn as markup it would be
        // a picture and a one-letter link), and has no link in it.
        QList<QQuickItem *> shown;
        // Collects every visible Text whose text still contains the raw "<img", that is, each
        // place the hostile string reaches as characters.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->inherits("QQuickText") && item->isVisible()
                && item->property("text").toString().contains(QLatin1String("<img"))) {
                shown.append(item);
            }
            for (QQuickItem *child : item->childItems()) {
                walk(child);
            }
        };
        walk(screen.root());
        QStringList names;
        for (QQuickItem *text : shown) {
            names << text->objectName();
        }
        // All four places the string was put in must show it: the title, p-amy's sender name, the
        // ticket member names and the card description.
        for (const char *name : {"chatTitle", "bubbleSenderName", "ticketMemberNames", "ticketDescription"}) {
            QVERIFY2(names.contains(QLatin1String(name)), qPrintable(names.join(QLatin1Char(','))));
        }
        for (QQuickItem *text : shown) {
            const QFontMetricsF metrics(text->property("font").value<QFont>());
            // Shown literally, the text is at least as wide as this prefix of it. Read as markup,
            // it would shrink to a picture and a one-letter link.
            const qreal typed = metrics.horizontalAdvance(QStringLiteral("<img src=\"http://127.0.0.1"));
            QVERIFY2(text->implicitWidth() >= typed,
                qPrintable(text->objectName() + QStringLiteral(" is %1 wide").arg(text->implicitWidth())));
            QString link;
            // linkAt is invoked by name and asked for the link at the Text's centre. An empty
            // answer means no link is there.
            QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, text->width() / 2),
                Q_ARG(qreal, text->height() / 2));
            QVERIFY2(link.isEmpty(), qPrintable(text->objectName()));
        }
        // Gives any image loads time to start before the server's connection count is checked.
        QTest::qWait(300);
        QCOMPARE(pictures.connections(), 0);
        save(screen.view, QStringLiteral("group-untrusted-text.png"));
    }

    // The header's subtitle follows the chat and the realtime connection, and a screen reader can
    // read it. Leaves header-connected.png, header-limited.png and header-connecting.png.
    void headerShowsTheConnectionState_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("wsStatus");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("dot");
        // Each row gives the screen phase and socket status passed to the header, the subtitle it
        // should show, and whether the status dot should exist. Only the row where both are ready
        // expects the dot.
        QTest::newRow("connected") << "ready"
                                   << "ready"
                                   << "Connected" << true;
        QTest::newRow("limited") << "ready"
                                 << "connecting"
                                 << "Limited connection" << false;
        // The ellipsis is a single character, so this expected text is built as a QString literal
        // rather than a plain char string.
        QTest::newRow("connecting") << "loading"
                                    << "connecting" << QStringLiteral("Connecting…") << false;
    }
    void headerShowsTheConnectionState()
    {
        QFETCH(QString, phase);
        QFETCH(QString, wsStatus);
        QFETCH(QString, shown);
        QFETCH(bool, dot);
        World world;
        // The header gets the phase and socket status as plain properties, so each row's state is
        // fixed without any socket.
        Header header(world,
            {{QStringLiteral("title"), QStringLiteral("Pier 9")}, {QStringLiteral("phase"), phase},
                {QStringLiteral("wsStatus"), wsStatus}});
        QVERIFY2(header.root(), qPrintable(header.errors()));
        QQuickItem *subtitle = find(header.root(), QStringLiteral("chatSubtitleText"));
        QVERIFY(subtitle);
        QCOMPARE(subtitle->property("text").toString(), shown);
        QCOMPARE(find(header.root(), QStringLiteral("chatStatusDot")) != nullptr, dot);
        QAccessibleInterface *readable = QAccessible::queryAccessibleInterface(subtitle);
        QVERIFY(readable);
        // The subtitle's accessible name must equal its visible text, so a screen reader reads
        // exactly what is shown.
        QCOMPARE(readable->text(QAccessible::Name), shown);
        // The row's data tag names the file, giving one picture per row.
        save(header.view, QStringLiteral("header-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
    }

    // The header and the chat's polling follow the connection's real state, whether the socket was
    // greeted before the chat opened (the usual case: the chat is opened from a list that has been
    // connected for a while) or after.
    void headerFollowsTheRealConnection_data()
    {
        QTest::addColumn<bool>("readyFirst");
        QTest::newRow("socket ready before the chat opens") << true;
        QTest::newRow("socket ready after the chat opened") << false;
    }
    void headerFollowsTheRealConnection()
    {
        QFETCH(bool, readyFirst);
        World world;
        Thread g(QStringLiteral("g1"));
        g.text(QStringLiteral("m1"), QStringLiteral("p-amy"), QStringLiteral("Morning!"));
        world.api.messages.insert(QStringLiteral("g1"), g.messages);
        // The realtime manager connects before any screen exists. The fake factory hands out
        // exactly one socket, which this test then controls.
        world.realtime.connect();
        QCOMPARE(world.sockets.sockets->size(), 1);
        test_support::FakeSocket *socket = world.sockets.sockets->last();
        if (readyFirst) {
            // The ready frame is delivered here only in the row where the socket is greeted before
            // the chat opens.
            socket->deliver(test_support::readyFrame());
            QCOMPARE(world.realtime.getStatus(), QStringLiteral("ready"));
        }
        Screen screen(world, QStringLiteral("g1"), QStringLiteral("group"));
        QVERIFY2(screen.root(), qPrintable(screen.errors()));
        QTRY_VERIFY(find(screen.root(), QStringLiteral("messageRow-m1")));
        if (!readyFirst) {
            // In the other row, the chat is open but the socket is not yet ready, so the header
            // shows a limited connection until the frame below arrives.
            QTRY_COMPARE(
                texts(screen.root(), QStringLiteral("chatSubtitleText")), QStringLiteral("Limited connection"));
            socket->deliver(test_support::readyFrame());
        }
        QTRY_COMPARE(texts(screen.root(), QStringLiteral("chatSubtitleText")), QStringLiteral("Connected"));
        QVERIFY(find(screen.root(), QStringLiteral("chatStatusDot")));

        // No polling while connected: a whole poll period passes without a fetch.
        const int fetches = world.api.fetches;
        // The manual clock moves three poll periods at once without real waiting. The short real
        // wait lets any timer or coroutine started by the jump run before fetches is compared.
        world.clock.advanceBy(3 * CHAT_POLL_INTERVAL_MS);
        QTest::qWait(50);
        QCOMPARE(world.api.fetches, fetches);

        // The socket drops: "Limited connection" until it is greeted again.
        socket->drop();
        QTRY_COMPARE(texts(screen.root(), QStringLiteral("chatSubtitleText")), QStringLiteral("Limited connection"));
        QVERIFY(!find(screen.root(), QStringLiteral("chatStatusDot")));
    }

    // Opens dm1 as a private chat: rows from the viewer and from the agent show, while d2 from
    // p-amy must not, and the title is the agent's name.
    void privateChatLeavesOtherPeopleOut()
    {
        World world;
        world.fillPrivate();
        Screen screen(world, QStringLiteral("dm1"), QStringLiteral("dm"));
        QVERIFY2(screen.root(), qPrintable(screen.errors()));
        QTRY_VERIFY(find(screen.root(), QStringLiteral("messageRow-d3")));
        QVERIFY(find(screen.root(), QStringLiteral("messageRow-d1")));
        QVERIFY(!find(screen.root(), QStringLiteral("messageRow-d2")));
        QVERIFY(find(screen.root(), QStringLiteral("privateBanner")));
        QVERIFY(!find(screen.root(), QStringLiteral("inviteBanner")));
        QCOMPARE(texts(screen.root(), QStringLiteral("chatTitle")), QStringLiteral("Rova"));
        save(screen.view, QStringLiteral("private.png"));
    }

    // fillGroup is never called, so w1 has no messages and the chat shows its empty state. The
    // invite code comes only from the pair status asked for once, for w1.
    void waitingIslandShowsItsInviteCode()
    {
        World world;
        Screen screen(world, QStringLiteral("w1"), QStringLiteral("group"));
        QVERIFY2(screen.root(), qPrintable(screen.errors()));
        QTRY_VERIFY(find(screen.root(), QStringLiteral("inviteBanner")));
        QCOMPARE(world.pairStatusAsked, QStringList({"w1"}));
        QVERIFY(texts(find(screen.root(), QStringLiteral("inviteBanner")), QStringLiteral("inviteCode"))
                    .contains(QStringLiteral("K7QX")));
        QTRY_VERIFY(find(screen.root(), QStringLiteral("chatEmpty")));
        save(screen.view, QStringLiteral("waiting.png"));
    }
};

// QTEST_MAIN creates the application and runs the private slots in order, initTestCase first. Each
// test with a matching _data slot runs once per data row.
QTEST_MAIN(TestChatScreenQml)
#include "tst_chat_screen_qml.moc"
