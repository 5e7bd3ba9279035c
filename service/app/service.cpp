/*
 * Builds the running service from parsed options. The constructor widens per-address limits to
 * make room for the scripted users. start() opens the store and log, adds the rooms named by
 * options or the demo, registers every web route and starts the web listener. It then starts one
 * RoomServer per stored room, and the scripted users last. room() is a linear search over m_rooms
 * that the page handlers and webcam lookups share.
 */
#include "service.h"

#include "accountpages.h"
#include "adminpages.h"
#include "demo.h"
#include "directorypages.h"
#include "moderationpages.h"
#include "pictureupload.h"
#include "scriptedcam.h"
#include "scripteduser.h"
#include "scriptedprivate.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace tarnelo::service {

Service::Service(ServiceOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_passwords(m_options.passwords)
{
    // The scripted users all come from the service's own address.
    if (m_options.bots > 0 && m_options.limits.sessionsPerAddress > 0)
        m_options.limits.sessionsPerAddress += m_options.bots;
    // They all connect at the start and come back now and then: their logins, records and
    // connections not logged in yet are added to that address's share (each may come
    // back once a minute), so that a user there is not held up by them.
    if (m_options.bots > 0) {
        // Each bot adds one to the burst and one login a minute; for example, 10 bots turn 5 and
        // 0.1/s into 15 and about 0.267/s. A disabled limit stays off.
        if (m_options.logins.enabled()) {
            m_options.logins.burst += m_options.bots;
            m_options.logins.perSecond += m_options.bots / 60.0;
        }
        // Two records a minute per bot; a bound of 0, meaning none, is left as it is.
        if (m_options.logins.recordsPerMinute > 0)
            m_options.logins.recordsPerMinute += 2 * m_options.bots;
        if (m_options.limits.pending.perAddress > 0)
            m_options.limits.pending.perAddress += m_options.bots;
    }
    // Built after the adjustment so the guard sees the widened limits.
    m_logins = LoginGuard(m_options.logins);
}

Service::~Service()
{
    // The scripted users are cleared before the rooms they connect to.
    m_bots.clear();
    m_rooms.clear();
}

// Returns null for a number without a running server, so callers must check.
RoomServer *Service::room(int number) const
{
    for (const auto &r : m_rooms)
        if (r->room() == number)
            return r.get();
    return nullptr;
}

bool Service::hasSessionFrom(const QHostAddress &address) const
{
    return std::any_of(m_rooms.begin(), m_rooms.end(),
                       [&address](const auto &r) { return r->hasSessionFrom(address); });
}

QString Service::webBase() const
{
    QString host = m_options.listen.toString();
    if (m_options.listen == QHostAddress::Any || m_options.listen == QHostAddress::AnyIPv4)
        host = QStringLiteral("127.0.0.1");
    else if (m_options.listen.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("%1://%2:%3/%4/")
        .arg(m_web.secure() ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(m_web.port())
        .arg(kWebRoot);
}

// Answers not-found both for a missing or non-numeric room parameter and for a room that is not
// running.
WebReply settingsReply(const Service &service, const WebRequest &request)
{
    bool ok = false;
    const int number = request.value(QStringLiteral("room")).toInt(&ok);
    RoomServer *room = ok ? service.room(number) : nullptr;
    if (!room)
        return WebReply::notFound();
    return WebReply::html(settingsPage(room->settings()));
}

WebReply usersReply(const Service &service, const WebRequest &request)
{
    bool ok = false;
    const int number = request.value(QStringLiteral("room")).toInt(&ok);
    RoomServer *room = ok ? service.room(number) : nullptr;
    // Who is in a room is for the people in it.
    if (!room || !room->hasSessionFrom(request.peer))
        return WebReply::notFound();
    return WebReply::html(usersPage(room->pageRecords()));
}

void Service::addPages()
{
    const QString base = QLatin1Char('/') + kWebRoot;
    m_web.addRoute(base + QStringLiteral("/getsetting.php"),
                   [this](const WebRequest &r) { return settingsReply(*this, r); });
    m_web.addRoute(base + QStringLiteral("/getusers.php"),
                   [this](const WebRequest &r) { return usersReply(*this, r); });
    // Pages of other parts of the product register here.
    registerAccountPages(m_web, *this);
    registerModerationPages(m_web, m_store, kWebRoot, [this](int number) { return room(number); });
    // Chat pictures and profile pictures: the same rules, each in its own folder.
    const QDir dataDir = QFileInfo(m_options.dbPath).absoluteDir();
    const auto hasSession = [this](const QHostAddress &a) { return hasSessionFrom(a); };
    // Both uploads share limits and the session check, but each writes to its own folder beside
    // the database file.
    registerPictureUpload(m_web, {kPictureUploadPath, kPicturePath}, dataDir.filePath(QStringLiteral("pictures")),
                          m_options.pictures, hasSession);
    registerPictureUpload(m_web, {kProfileUploadPath, kProfilePicturePath},
                          dataDir.filePath(QStringLiteral("profiles")), m_options.pictures, hasSession);
    registerAdminPages(m_web, base, m_log, m_store, [this](int number) { return room(number); });
    // Frames are taken only from an address that has a user with a camera in some room.
    m_webcams.setUploaderCheck([this](const QString &address) {
        for (const auto &r : m_rooms)
            for (const UserState *u : r->users())
                if (u->cam && u->address == address)
                    return true;
        return false;
    });
    // Empty when the room is not running or nobody there comes from the address.
    m_webcams.setSessionLookup([this](int number, const QString &address) {
        QStringList names;
        if (const RoomServer *r = room(number))
            for (const UserState *u : r->users())
                if (u->address == address)
                    names.append(u->name);
        return names;
    });
    registerWebcamPages(m_web, m_webcams, kWebRoot);
    // Upload bodies are read only from addresses that hold a session, a few at a time.
    m_web.setUploadCheck(hasSession);
    m_web.setUploadLimits(m_options.uploads);
    m_web.setPendingLimits(m_options.webPending);
    m_webcams.setLimits(m_options.frames);
    // nullopt marks a room that is stored but not running.
    registerDirectoryPages(m_web, m_store, [this](int number) -> std::optional<LiveRoom> {
        const RoomServer *r = room(number);
        if (!r)
            return std::nullopt;
        return LiveRoom{r->controlPort(), int(r->users().size())};
    });
}

bool Service::start(QString *error)
{
    // The store and the log open the same database file; if either fails, start() returns its
    // error.
    if (!m_store.open(m_options.dbPath, error) || !m_log.open(m_options.dbPath, error))
        return false;
    if (m_options.demo) {
        if (!seedDemo(m_store, error))
            return false;
        // Demo rooms are added only for numbers the options do not name, so a --room port for the
        // same number takes precedence.
        for (const auto &[number, port] : demoRooms())
            if (!m_options.rooms.contains(number))
                m_options.rooms.insert(number, port);
    }
    for (auto it = m_options.rooms.begin(); it != m_options.rooms.end(); ++it) {
        // A room already stored keeps its record; only a new number is added with the given port.
        if (!m_store.room(it.key()) && !m_store.addRoom(it.key(), it.value())) {
            *error = QStringLiteral("cannot add room %1: %2").arg(it.key()).arg(m_store.lastError());
            return false;
        }
    }
    // Read back from the store, so rooms added earlier with the admin command run too.
    const QList<RoomInfo> rooms = m_store.rooms();
    if (rooms.isEmpty()) {
        *error =
            QStringLiteral("no rooms: add one with \"tarnelo-service room add NUMBER\" or start with --room or --demo");
        return false;
    }
    // Routes are registered before the web server listens, so no request arrives before its route
    // exists.
    addPages();
    if (!m_web.listen(m_options.listen, quint16(m_options.webPort), m_options.certFile, m_options.keyFile, error))
        return false;
    for (const RoomInfo &info : rooms) {
        auto server = std::make_unique<RoomServer>(m_store, info.number, m_options.limits, this);
        server->setWebcams(&m_webcams);
        server->setPlainRelay(m_options.plainRelay);
        connect(server.get(), &RoomServer::userLeft, this,
                [this, number = info.number](const QString &name) { m_webcams.dropUser(number, name); });
        // The options' port overrides the stored one; a room given with --room and no port has 0
        // here, which goes to listen() in place of the stored port.
        const quint16 port = m_options.rooms.value(info.number, info.controlPort);
        // On failure, start() stops here, and rooms already in m_rooms stay until the Service is
        // destroyed.
        if (!server->listen(m_options.listen, port, error))
            return false;
        server->setLogBook(&m_log);
        server->setPasswordGuard(&m_passwords);
        server->setLoginGuard(&m_logins);
        m_rooms.push_back(std::move(server));
    }
    QTextStream out(stdout);
    // The demo's accounts first, so that the room lines are followed by "ready" alone.
    if (m_options.demo)
        printDemoAccounts(out);
    for (const auto &r : m_rooms)
        out << "room " << r->room() << " control " << r->controlPort() << " voice " << r->voicePort() << " web "
            << webBase() << "\n";
    out.flush();

    if (m_options.bots > 0) {
        // All scripted users join the demo room when it runs; otherwise they join the first room
        // started.
        RoomServer *target = room(kDemoRoom) ? room(kDemoRoom) : m_rooms.front().get();
        for (int i = 0; i < m_options.bots; ++i) {
            ScriptedUserOptions o;
            // Only QHostAddress::Any maps to loopback here; any other listen address is used as
            // given.
            o.host = m_options.listen == QHostAddress::Any ? QStringLiteral("127.0.0.1") : m_options.listen.toString();
            o.port = target->controlPort();
            o.room = target->room();
            o.name = botName(i);
            // The room's pace is shared out: more scripted users do not make it busier.
            o.chatPerMinute = m_options.rate / m_options.bots;
            // Seeds start at 1, so each bot gets a distinct, repeatable seed.
            o.seed = quint32(i + 1);
            // In the demo room one of them takes the microphone now and then, so that a
            // newcomer hears the room come alive.
            if (i == 0)
                o.speakEveryMs = m_options.botSpeechMs >= 0 ? m_options.botSpeechMs : (m_options.demo ? 45000 : 0);
            // Only the first bot speaks: a negative botSpeechMs selects 45 s in the demo and 0
            // otherwise.
            auto bot = std::make_unique<ScriptedUser>(o);
            attachPrivateReplies(*bot, o.room, o.seed);
            if (m_options.demo && i == 0)
                attachScriptedCamera(*bot, *this, o.room, demoCameraFrames());
            bot->start();
            m_bots.push_back(std::move(bot));
        }
    }
    // Printed only after every listener is open and the bots have started, then flushed at both
    // levels so a reader of the output sees it at once.
    out << "ready\n";
    out.flush();
    std::fflush(stdout);
    return true;
}

} // namespace tarnelo::service
