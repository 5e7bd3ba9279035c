/*
 * Runs one scripted client over one TCP socket. start() marks it running and login() connects; the
 * connected handler then writes the login line, and onReadyRead() splits what arrives into lines.
 * Until the entry token comes, any other non-empty token except *MRoom* counts as a refusal. Once
 * inside, a 30-second keep-alive and a single-shot action timer run, and each act() does one thing
 * and sets the timer again. Leaving drops the socket and m_comeBack calls login() later, which
 * does nothing once stop() has cleared m_running.
 */
#include "scripteduser.h"

#include "login.h"

#include <session/connectionform.h>
#include <session/machineid.h>

#include <algorithm>
#include <cmath>

namespace tarnelo::service {

using wire::LineBuilder;

namespace {
// Each phrase carries an emoticon code and some carry style tags; act() picks one uniformly for
// each chat it sends.
const char *const kPhrases[] = {
    "مرحبا بالجميع :1.",        "Hello everyone :2.",
    "كيف الحال؟ :5.",           "<B>Good evening</B> :12.",
    "<I>nice voice</I> :7.",    "هههه :3.",
    "<U>welcome back</U> :20.", "Anyone from Cairo? :9.",
    "صباح الخير :15.",          "<B><I>Great song</I></B> :33.",
};
// chatLine() picks the colour by the seed modulo 7, so a given seed always writes in the same
// colour.
const char *const kColours[] = {"#000000", "#800000", "#008000", "#000080", "#800080", "#FF0000", "#0000FF"};
} // namespace

QString botName(int index)
{
    // The number is padded to three digits: index 0 gives "Bot-001" and index 41 gives "Bot-042".
    // The width is a minimum, so index 999 gives "Bot-1000".
    return QStringLiteral("Bot-%1").arg(index + 1, 3, 10, QLatin1Char('0'));
}

ScriptedUser::ScriptedUser(ScriptedUserOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_random(m_options.seed)
{
    // Single-shot, so only act() and the entry in onReadyRead() start the next action.
    m_actions.setSingleShot(true);
    connect(&m_actions, &QTimer::timeout, this, &ScriptedUser::act);
    m_keepAlive.setInterval(30000);
    // The keep-alive goes through sendLine(), so it is dropped while the socket is not connected.
    connect(&m_keepAlive, &QTimer::timeout, this, [this] { sendLine(QStringLiteral("**ChAck**") + wire::kSeparator); });
    m_comeBack.setSingleShot(true);
    connect(&m_comeBack, &QTimer::timeout, this, &ScriptedUser::login);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        // The machine id comes from the seed as eight upper-case hex digits: seed 1 gives
        // "BOT00000001" and seed 255 gives "BOT000000FF".
        const QString machine = QStringLiteral("BOT%1").arg(m_options.seed, 8, 16, QLatin1Char('0')).toUpper();
        // The avatar field comes from the seeded generator (0 to 44), so the same seed logs in the
        // same way each run.
        const QString line = LineBuilder(kLoginToken, wire::ent)
                                 .add(m_options.name)
                                 .add(machine)
                                 .add(m_options.roomPassword)
                                 .add(QString::number(m_options.room))
                                 .add(QString())
                                 .add(TfrmSoc::versionHash())
                                 .add(machine)
                                 .add(QStringLiteral("1"))
                                 .add(TfrmSoc::clientTag())
                                 .add(QString::number(m_random.bounded(45)))
                                 .add(QStringLiteral("scripted"))
                                 .add(identifierDigest(machine))
                                 .build();
        m_socket.write(wire::encodeLine(line));
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &ScriptedUser::onReadyRead);
    // m_comeBack is not stopped here, so a rejoin that act() has planned still fires after the
    // drop.
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        m_inRoom = false;
        m_keepAlive.stop();
        m_actions.stop();
    });
}

ScriptedUser::~ScriptedUser()
{
    // stop() aborts the socket before the members are torn down.
    stop();
}

void ScriptedUser::start()
{
    m_running = true;
    login();
}

void ScriptedUser::stop()
{
    m_running = false;
    m_actions.stop();
    m_comeBack.stop();
    m_keepAlive.stop();
    m_socket.abort();
}

void ScriptedUser::login()
{
    // A m_comeBack timeout that fires after stop() ends here.
    if (!m_running)
        return;
    // A fresh reader, so a partial line left over from the last connection cannot join the first
    // line of the new one.
    m_reader = wire::LineReader();
    m_socket.abort();
    m_socket.connectToHost(m_options.host, m_options.port);
}

QString ScriptedUser::chatLine(const QString &styledText) const
{
    const QString colour = QString::fromLatin1(kColours[m_options.seed % std::size(kColours)]);
    // The message fields are joined with wire::fi, and the three "0" fields follow the text. The
    // result is then wrapped with the room number using wire::se.
    const QString body = LineBuilder(QString(), wire::fi)
                             .add(m_options.name)
                             .add(colour)
                             .add(styledText)
                             .add(QStringLiteral("0"))
                             .add(QStringLiteral("0"))
                             .add(QStringLiteral("0"))
                             .fields();
    return LineBuilder(QStringLiteral("**Msg(All)**"), wire::se).add(body).add(QString::number(m_options.room)).build();
}

void ScriptedUser::sendLine(const QString &line)
{
    // Lines written while the socket is not connected are dropped, not queued.
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.write(wire::encodeLine(line));
}

void ScriptedUser::sendChat(const QString &styledText)
{
    sendLine(chatLine(styledText));
}

void ScriptedUser::onReadyRead()
{
    m_reader.feed(m_socket.readAll());
    while (auto line = m_reader.next()) {
        ++m_received;
        const QString token = wire::messageToken(*line);
        // The token checks run only before entry. After that, lines are just counted and passed
        // on.
        if (!m_inRoom) {
            if (token == QLatin1String("*MrROpE3*")) {
                m_inRoom = true;
                m_keepAlive.start();
                scheduleNext();
                emit entered();
            } else if (token != QLatin1String("*MRoom*") && !token.isEmpty()) {
                // The last refusing token is kept. Each further refusing line before entry
                // replaces it and emits again.
                m_refusal = token;
                emit refused(token);
            }
        }
        emit lineReceived(*line);
    }
}

void ScriptedUser::scheduleNext()
{
    if (m_options.rate <= 0 || !m_running)
        return;
    // Exponential gaps around the mean rate, so that bots do not march in step.
    const double u = std::max(1e-6, m_random.generateDouble());
    const int ms = std::clamp(int(-std::log(u) / m_options.rate * 1000.0), 20, 600000);
    m_actions.start(ms);
}

void ScriptedUser::act()
{
    // Guard for an action timer that fires when the user is no longer in the room.
    if (!m_inRoom)
        return;
    const QString room = QString::number(m_options.room);
    // About one leave a minute whatever the rate; it comes back a few seconds later.
    if (m_options.rejoin && m_random.generateDouble() < 1.0 / (60.0 * m_options.rate)) {
        m_socket.disconnectFromHost();
        // bounded(8000) gives 0 to 7999, so it comes back after 2000 to 9999 ms.
        m_comeBack.start(int(2000 + m_random.bounded(8000)));
        return;
    }
    // Out of 100: 0–69 chat, 70–84 a status change (0 to 5), 85–92 a typing notice, 93–99 an
    // avatar change (0 to 44).
    const int roll = int(m_random.bounded(100));
    if (roll < 70) {
        sendChat(QString::fromUtf8(kPhrases[m_random.bounded(int(std::size(kPhrases)))]));
    } else if (roll < 85) {
        sendLine(LineBuilder(QStringLiteral("**Change(State)**"), wire::sfile)
                     .add(m_options.name)
                     .add(room)
                     .add(QString::number(m_random.bounded(6)))
                     .build());
    } else if (roll < 93) {
        sendLine(LineBuilder(QStringLiteral("**Writing(Pub)**"), wire::sfile).add(m_options.name).add(room).build());
    } else {
        sendLine(LineBuilder(QStringLiteral("**Change(Icons)**"), wire::sfile)
                     .add(m_options.name)
                     .add(room)
                     .add(QString::number(m_random.bounded(45)))
                     .build());
    }
    // A leave returns before this line. After a rejoin, onReadyRead() schedules the next action on
    // entry.
    scheduleNext();
}

} // namespace tarnelo::service
