/*
 * Builds every service of the development server inside start(), registers their routes on one
 * HttpRouter, and puts the HTTP side and the realtime hub behind a single listening FrontServer.
 * All owned objects live in the Parts struct behind the pointer d. The constructor only picks the
 * clock, so nothing is opened until start() runs. Routes that need the server's own origin
 * (uploads, groups, Zizu, updates) are added only after listening, once the real port is known.
 * The destructor takes the pieces down in a set order so no timer or socket calls into a service
 * that is already gone.
 */
#include "devserver/DevServer.h"

#include "devserver/AgentRova.h"
#include "devserver/ApiServer.h"
#include "devserver/AuthRoutes.h"
#include "devserver/Clock.h"
#include "devserver/Database.h"
#include "devserver/DemoSeed.h"
#include "devserver/FrontServer.h"
#include "devserver/GiftService.h"
#include "devserver/GiftThanks.h"
#include "devserver/GroupRoutes.h"
#include "devserver/HttpRouter.h"
#include "devserver/ImRoutes.h"
#include "devserver/ImService.h"
#include "devserver/MiscRoutes.h"
#include "devserver/MissionService.h"
#include "devserver/RealtimeHub.h"
#include "devserver/ReminderRoutes.h"
#include "devserver/ReminderService.h"
#include "devserver/ShellRoutes.h"
#include "devserver/SpaceRoutes.h"
#include "devserver/SpaceService.h"
#include "devserver/TestClockRoutes.h"
#include "devserver/TokenService.h"
#include "devserver/UpdateRoutes.h"
#include "devserver/UpdateSigning.h"
#include "devserver/UploadRoutes.h"
#include "devserver/WalletLedger.h"
#include "devserver/ZizuRoutes.h"
#include "devserver/ZizuService.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <stdexcept>

namespace kelo::devserver {

// Holds everything the server owns. The members left after the destructor body are destroyed with
// Parts in reverse declaration order, so db and tempStorage go last.
struct DevServer::Parts {
    ServerSettings settings;
    SystemClock systemClock;
    // Used only when testClockControl is set and no clock was passed in.
    OffsetClock testClock; // with test clock control only
    // Points at systemClock, testClock or the caller's clock; it is never owned here.
    const Clock *clock = nullptr;
    // Set only when no storage folder was configured; it keeps the temporary folder alive as long
    // as the server.
    std::unique_ptr<QTemporaryDir> tempStorage;
    std::unique_ptr<Database> db;
    std::unique_ptr<TokenService> tokens;
    std::unique_ptr<RealtimeHub> hub;
    std::unique_ptr<ImService> im;
    std::unique_ptr<SpaceService> spaces;
    std::unique_ptr<ReminderService> reminders;
    std::unique_ptr<AgentRova> rova;
    std::unique_ptr<WalletLedger> wallet;
    std::unique_ptr<MissionService> missions;
    std::unique_ptr<GiftService> gifts;
    std::unique_ptr<ZizuService> zizu;
    std::unique_ptr<GiftThanks> giftThanks;
    // Routes are added both before and after the ApiServer is created, all into this one table.
    HttpRouter router;
    ApiServer *api = nullptr; // owned by the DevServer object
    FrontServer *front = nullptr; // owned by the ApiServer once bound
    QStringList demoPhones;
};

// A given clock always wins. A caller-supplied clock also keeps the test clock routes off, because
// start() adds them only when d->clock is the internal testClock.
DevServer::DevServer(ServerSettings settings, const Clock *clock, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Parts>())
{
    d->settings = std::move(settings);
    if (clock)
        d->clock = clock;
    else
        d->clock = d->settings.testClockControl ? static_cast<const Clock *>(&d->testClock) : &d->systemClock;
}

DevServer::~DevServer()
{
    // Stop taking connections and drop the HTTP side (with the front socket it owns) first, then the
    // agent's timers and the realtime sockets, and only then the services they call.
    if (d->front)
        d->front->close();
    // Deleting the ApiServer also takes the FrontServer it owns once bound, so front is only
    // nulled here, not deleted.
    delete d->api;
    d->api = nullptr;
    d->front = nullptr;
    // giftThanks and rova are reset before reminders, because rova holds a plain pointer to
    // reminders given by setReminders.
    d->giftThanks.reset();
    d->rova.reset();
    d->reminders.reset();
    d->hub.reset();
}

void DevServer::start()
{
    ServerSettings &s = d->settings;
    // With no configured key, 32 bytes from the system generator are used, each in 0..255.
    if (s.signingKey.isEmpty()) {
        s.signingKey.resize(32);
        for (auto &byte : s.signingKey)
            byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    }
    // The QTemporaryDir removes its folder when destroyed; if it cannot be created, start() throws
    // before anything else is built.
    if (s.storageDir.isEmpty()) {
        d->tempStorage = std::make_unique<QTemporaryDir>();
        if (!d->tempStorage->isValid())
            throw std::runtime_error("cannot create a storage folder");
        s.storageDir = d->tempStorage->path();
    }

    // Each constructor receives references to services built before it, so this order must be
    // kept.
    d->db = std::make_unique<Database>(s.databasePath);
    d->tokens
        = std::make_unique<TokenService>(*d->db, *d->clock, s.signingKey, s.accessTokenTtlMs, s.refreshTokenTtlMs);
    d->hub = std::make_unique<RealtimeHub>(*d->clock, s.heartbeatIntervalMs);
    d->im = std::make_unique<ImService>(*d->db, *d->clock, *d->hub, s.recallWindowMs);
    d->spaces = std::make_unique<SpaceService>(*d->db, *d->clock, *d->im, s.maxIslands);
    // An empty name means the system zone; an unknown name gives an invalid zone and start()
    // throws.
    const QTimeZone reminderZone = s.timeZone.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(s.timeZone.toUtf8());
    if (!reminderZone.isValid())
        throw std::runtime_error("unknown time zone: " + s.timeZone.toStdString());
    d->reminders = std::make_unique<ReminderService>(*d->db, *d->clock, *d->im, reminderZone);
    d->rova = std::make_unique<AgentRova>(*d->im, *d->spaces, s.agentDelayMs);
    // Missions and gifts share the zone from missionTimeZone, which is separate from the reminder
    // zone.
    const QTimeZone zone = serviceZone(s.missionTimeZone);
    d->wallet = std::make_unique<WalletLedger>(*d->db, *d->clock, s.walletSeedShells);
    d->missions = std::make_unique<MissionService>(*d->db, *d->clock, *d->im, *d->spaces, *d->wallet, zone);
    d->gifts = std::make_unique<GiftService>(*d->db, *d->clock, *d->wallet, d->settings, zone);
    d->giftThanks = std::make_unique<GiftThanks>(*d->gifts, *d->im, s.agentDelayMs);
    d->rova->setReminders(d->reminders.get());

    Database &db = *d->db;
    SpaceService &spaces = *d->spaces;
    RealtimeHub &hub = *d->hub;
    // The lambdas capture local references into objects owned by d, so they stay valid while the
    // server lives. The second lambda takes the user out of every space and drops their realtime
    // sockets.
    addAuthRoutes(d->router,
        AuthDeps {db, *d->tokens, *d->clock, s, [&spaces](const QString &userNo) { return spaces.cards(userNo); },
            [&spaces, &hub](const QString &userNo) {
                spaces.leaveAll(userNo);
                hub.disconnectUser(userNo);
            }});
    addMiscRoutes(d->router, db, *d->clock, s.launchConfig);
    addSpaceRoutes(d->router, spaces);
    addImRoutes(d->router, *d->im);
    addShellRoutes(d->router, *d->wallet, *d->missions, *d->gifts);
    addReminderRoutes(d->router, *d->reminders);
    // Both conditions are needed: the setting alone is not enough when an outside clock was
    // supplied.
    if (s.testClockControl && d->clock == &d->testClock)
        addTestClockRoutes(d->router, d->testClock, *d->reminders);

    d->api = new ApiServer(d->router, *d->tokens, db, s.logRequests, this);
    TokenService &tokens = *d->tokens;
    const qint64 jsonLimit = s.maxJsonBodyBytes;
    // The file plus 64 KiB for its form fields; for example, maxUploadBytes 10485760 gives
    // 10551296.
    const qint64 uploadLimit = s.maxUploadBytes + 64 * 1024; // the file plus its form fields
    d->front = new FrontServer(
        hub.server(),
        [&tokens, &db](const QString &token) -> std::optional<TokenClaims> {
            const auto claims = tokens.verifyClaims(token);
            if (claims && db.scalar(QStringLiteral("SELECT 1 FROM users WHERE user_no = ?"), {claims->userNo}))
                return claims;
            return std::nullopt;
        },
        [jsonLimit, uploadLimit](const QByteArray &method, const QByteArray &path) {
            return method == "POST" && path == "/storage" ? uploadLimit : jsonLimit;
        });
    FrontServer *front = d->front;
    // The hub finds who owns an upgraded socket by its peer port. takeSocketUser hands each entry
    // out once.
    hub.setUserResolver([front](quint16 port) { return front->takeSocketUser(port); });
    // The server listens on loopback only. With port 0 the system picks a port, which is why the
    // origin below is read back from serverPort().
    if (!d->front->listen(QHostAddress::LocalHost, s.port))
        throw std::runtime_error(
            "cannot listen on 127.0.0.1:" + std::to_string(s.port) + ": " + d->front->errorString().toStdString());
    // Binding lets the connections FrontServer queues as HTTP reach the ApiServer.
    d->api->bind(d->front);

    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(d->front->serverPort());
    addUploadRoutes(d->router, UploadDeps {db, *d->im, *d->tokens, *d->clock, s, origin});
    addGroupRoutes(d->router, db, *d->im, spaces, origin);
    d->zizu = std::make_unique<ZizuService>(db, *d->clock, origin);
    addZizuRoutes(d->router, *d->zizu);
    publishUpdate(origin);

    if (s.seedDemo) {
        d->demoPhones = seedDemo(db, spaces, *d->im, *d->rova);
        // The demo island was matched with the services' signals held back: pay what the pairing
        // earned now, so a wallet read never shows less than the missions say was paid.
        QSqlQuery islands = db.run(QStringLiteral("SELECT space_no FROM spaces WHERE status <> 'CLOSED'"));
        // Each island that is not CLOSED is settled once.
        while (islands.next())
            d->missions->settle(islands.value(0).toString());
    }
    // With a tick of 0 or less no timer starts, and reminders go out only through
    // deliverDueReminders.
    if (s.reminderTickMs > 0)
        d->reminders->startTicking(s.reminderTickMs);
}

// Signs the published package only when both updateDir and updateKeyPath are set. The update
// routes are registered in every case, even with an empty updateDir.
void DevServer::publishUpdate(const QString &origin)
{
    const ServerSettings &s = d->settings;
    if (!s.updateDir.isEmpty() && !s.updateKeyPath.isEmpty()) {
        QFile keyFile(s.updateKeyPath);
        if (!keyFile.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the update key " + s.updateKeyPath.toStdString());
        // At most 4096 bytes of the key file are read.
        const auto key = UpdateKeyPair::fromSecretKeyFile(keyFile.read(4096));
        if (!key)
            throw std::runtime_error("the update key is not a kelo-update-keygen secret key");
        // The time is given in whole seconds, truncated; for example, 12345 ms gives 12.
        signPublishedPackage(s.updateDir, *key, d->clock->nowMs() / 1000);
    }
    addUpdateRoutes(d->router, s.updateDir, origin);
}

quint16 DevServer::port() const
{
    // Gives 0 until start() has created the front server.
    return d->front ? d->front->serverPort() : 0;
}

int DevServer::deliverDueReminders()
{
    // Gives 0 before start() has built the reminder service.
    return d->reminders ? d->reminders->runDue() : 0;
}

QStringList DevServer::demoPhones() const
{
    return d->demoPhones;
}

} // namespace kelo::devserver
