/*
 * Runs one scripted chat client. It connects to the room's port and logs in; once the server
 * answers with the entry token, it sends keep-alives, acts at the pace ScriptedPlan sets and, if
 * asked to, takes microphone turns. Incoming bytes pass through a LineReader, and each line is
 * re-emitted as lineReceived, so the private-reply and camera helpers act on the same stream. For
 * a microphone turn it asks with Ma(1), follows the current holder from Ma lines and, once given
 * the turn, streams generated speech over a second connection in 100 ms chunks. Leaving
 * disconnects and a timer logs in again, while m_running gates every reconnect.
 */
#include "scripteduser.h"

#include "login.h"

#include <room/composer.h>
#include <session/connectionform.h>
#include <session/machineid.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarnelo::service {

using wire::LineBuilder;

namespace {
const char *const kPhrases[] = {
    "مرحبا بالجميع :1.",        "Hello everyone :2.",
    "كيف الحال؟ :5.",           "<B>Good evening</B> :12.",
    "<I>nice voice</I> :7.",    "هههه :3.",
    "<U>welcome back</U> :20.", "Anyone from Cairo? :9.",
    "صباح الخير :15.",          "<B><I>Great song</I></B> :33.",
};
const char *const kColours[] = {"#000000", "#800000", "#008000", "#000080", "#800080", "#FF0000", "#0000FF"};
} // namespace

// Index 0 gives "Bot-001", 41 gives "Bot-042"; indexes past 998 widen beyond three digits.
QString botName(int index)
{
    return QStringLiteral("Bot-%1").arg(index + 1, 3, 10, QLatin1Char('0'));
}

// Seed 0 maps to 38, seed 1 to 1 and seed 2 to 8.
int scriptedAvatar(quint32 seed)
{
    // Avatars 1 to 44 (0 is the default picture everybody else has); 7 is prime to
    // 44, so consecutive seeds walk through all of them before one repeats.
    return 1 + int((seed + 43u) % 44u * 7u % 44u);
}

ScriptedUser::ScriptedUser(ScriptedUserOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_random(m_options.seed),
      m_plan(m_options.chatPerMinute, m_options.rejoin), m_avatar(scriptedAvatar(m_options.seed))
{
    m_actions.setSingleShot(true);
    connect(&m_actions, &QTimer::timeout, this, &ScriptedUser::act);
    m_keepAlive.setInterval(30000);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] { sendLine(QStringLiteral("**ChAck**") + wire::kSeparator); });
    m_speakAgain.setSingleShot(true);
    connect(&m_speakAgain, &QTimer::timeout, this, &ScriptedUser::askForMic);
    m_speakTick.setInterval(100); // the protocol's 100 ms buffers, at the pace of real time
    connect(&m_speakTick, &QTimer::timeout, this, &ScriptedUser::speakNext);
    // Speech chunks start flowing only once the voice connection is up.
    connect(&m_voice, &QTcpSocket::connected, this, [this] { m_speakTick.start(); });
    m_comeBack.setSingleShot(true);
    connect(&m_comeBack, &QTimer::timeout, this, &ScriptedUser::login);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        // "BOT" plus the seed as eight upper-case hex digits, e.g. seed 255 gives "BOT000000FF".
        const QString machine = QStringLiteral("BOT%1").arg(m_options.seed, 8, 16, QLatin1Char('0')).toUpper();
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
                                 .add(QString::number(m_avatar))
                                 .add(QStringLiteral("scripted"))
                                 .add(identifierDigest(machine))
                                 .build();
        m_socket.write(wire::encodeLine(line));
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &ScriptedUser::onReadyRead);
    // Resets the per-session microphone and room state so that a new login starts clean;
    // m_comeBack is left running so that a planned return still happens.
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        stopSpeaking(false);
        // Has to come after stopSpeaking, which may have just rearmed this timer.
        m_speakAgain.stop();
        m_holder.clear();
        m_askedForMic = false;
        m_inRoom = false;
        m_keepAlive.stop();
        m_actions.stop();
    });
}

// Stopping aborts both sockets and halts the timers before the members are destroyed.
ScriptedUser::~ScriptedUser()
{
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
    stopSpeaking(false);
    m_speakAgain.stop();
    m_socket.abort();
}

// A fresh reader drops any partial line left from the previous connection; after stop() nothing
// reconnects.
void ScriptedUser::login()
{
    if (!m_running)
        return;
    m_reader = wire::LineReader();
    m_socket.abort();
    m_socket.connectToHost(m_options.host, m_options.port);
}

QString ScriptedUser::colour() const
{
    // Fixed by the seed: seed 9 selects index 2, "#008000".
    return QString::fromLatin1(kColours[m_options.seed % std::size(kColours)]);
}

QString ScriptedUser::chatLine(const QString &styledText) const
{
    chat::SenderFields from;
    from.name = m_options.name;
    from.colour = colour();
    from.avatar = QString::number(m_avatar);
    from.rank = QStringLiteral("0");
    from.badge = QStringLiteral("0");
    from.room = QString::number(m_options.room);
    return chat::publicMessageLine(from, styledText);
}

void ScriptedUser::sendLine(const QString &line)
{
    // Lines sent while disconnected are dropped, not queued.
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
        // Before entry, any non-empty token other than the entry and room tokens counts as a
        // refusal; such lines still reach lineReceived.
        if (!m_inRoom) {
            if (token == QLatin1String("*MrROpE3*")) {
                m_inRoom = true;
                m_keepAlive.start();
                scheduleNext();
                if (m_options.speakEveryMs > 0)
                    m_speakAgain.start(ScriptedPlan::speakGapMs(m_random, m_options.speakEveryMs));
                emit entered();
            } else if (token != QLatin1String("*MRoom*") && !token.isEmpty()) {
                m_refusal = token;
                emit refused(token);
            }
        }
        if (token == QLatin1String("**Ma(1)**") || token == QLatin1String("**Ma(0)**"))
            micLine(token, *line);
        emit lineReceived(*line);
    }
}

void ScriptedUser::scheduleNext()
{
    if (!m_plan.active() || !m_running)
        return;
    const ScriptedStep step = m_plan.next(m_random);
    m_nextAction = step.action;
    // A message is announced by the typing notice a moment before it, as a person's is.
    const int lead = step.action == ScriptedAction::Chat ? ScriptedPlan::typingLeadMs(step.delayMs) : 0;
    m_typingLeadMs = 0;
    if (lead > 0) {
        m_actions.start(step.delayMs - lead);
        m_typingLeadMs = lead;
    } else {
        m_actions.start(step.delayMs);
    }
}

void ScriptedUser::leave()
{
    m_socket.disconnectFromHost();
    // The return timer starts here and keeps running through the disconnect that follows.
    m_comeBack.start(m_plan.awayMs(m_random));
}

void ScriptedUser::act()
{
    if (!m_inRoom)
        return;
    const QString room = QString::number(m_options.room);
    // First firing of a chat step: the exchange zeroes the lead so that the second firing posts
    // the message.
    if (m_nextAction == ScriptedAction::Chat && m_typingLeadMs > 0) {
        sendLine(chat::publicTypingLine(m_options.name, room));
        m_actions.start(std::exchange(m_typingLeadMs, 0));
        return;
    }
    switch (m_nextAction) {
    case ScriptedAction::Leave:
        leave();
        return;
    case ScriptedAction::Chat:
        sendChat(QString::fromUtf8(kPhrases[m_random.bounded(int(std::size(kPhrases)))]));
        break;
    case ScriptedAction::Status:
        sendLine(LineBuilder(QStringLiteral("**Change(State)**"), wire::sfile)
                     .add(m_options.name)
                     .add(room)
                     .add(QString::number(m_random.bounded(6)))
                     .build());
        break;
    case ScriptedAction::Avatar:
        // Another of the non-default pictures; its messages carry it from now on.
        m_avatar = 1 + (m_avatar + int(m_random.bounded(43))) % 44;
        sendLine(LineBuilder(QStringLiteral("**Change(Icons)**"), wire::sfile)
                     .add(m_options.name)
                     .add(room)
                     .add(QString::number(m_avatar))
                     .build());
        break;
    }
    scheduleNext();
}

void ScriptedUser::askForMic()
{
    if (!m_inRoom)
        return;
    // Somebody is talking: it waits for another time rather than queue behind them.
    if (!m_holder.isEmpty()) {
        m_speakAgain.start(ScriptedPlan::speakGapMs(m_random, m_options.speakEveryMs));
        return;
    }
    m_askedForMic = true;
    sendLine(LineBuilder(QStringLiteral("**Ma(1)**"), wire::sfile).add(m_options.name).add(m_options.room).build());
}

void ScriptedUser::micLine(const QString &token, const QString &line)
{
    const QString name = wire::field(line, wire::sfile, 0);
    if (token == QLatin1String("**Ma(0)**")) {
        if (name == m_holder)
            m_holder.clear();
        if (name == m_options.name)
            stopSpeaking(false);
        return;
    }
    const QString place = wire::field(line, wire::sfile, 1);
    if (place == QLatin1String("1"))
        m_holder = name;
    // The exchange clears the pending request, so only the first Ma(1) naming this user after it
    // asked counts.
    if (name != m_options.name || !std::exchange(m_askedForMic, false))
        return;
    if (place == QLatin1String("1")) {
        startSpeaking();
    } else {
        // Someone was quicker: the hand goes down again.
        sendLine(LineBuilder(QStringLiteral("**Ma(0)**"), wire::sfile).add(m_options.name).add(m_options.room).build());
        m_speakAgain.start(ScriptedPlan::speakGapMs(m_random, m_options.speakEveryMs));
    }
}

void ScriptedUser::startSpeaking()
{
    ++m_turns;
    // The seed changes with each turn, so every turn sounds different but repeats exactly for the
    // same seed and turn.
    m_speech = ScriptedPlan::speech(m_options.speakForMs, m_options.seed * 7919u + quint32(m_turns));
    m_spoken = 0;
    // The send connection opens after the turn was given, as a client's does.
    m_voice.abort();
    m_voice.connectToHost(m_options.host, quint16(m_options.room + 2500));
}

void ScriptedUser::speakNext()
{
    // 1600 bytes are 800 16-bit samples, 100 ms at 8 kHz, one per tick; the last chunk may be
    // shorter and m_spoken then overshoots the size, which ends the turn.
    constexpr qsizetype buffer = 1600;
    if (m_spoken >= m_speech.size()) {
        stopSpeaking(true);
        return;
    }
    m_voice.write(m_speech.mid(m_spoken, buffer));
    m_spoken += buffer;
}

void ScriptedUser::stopSpeaking(bool release)
{
    // Only a call that finds a turn in progress releases the microphone and schedules the next
    // turn, so repeated calls do nothing more.
    const bool wasSpeaking = m_speakTick.isActive() || m_voice.state() != QAbstractSocket::UnconnectedState;
    m_speakTick.stop();
    m_voice.abort();
    if (!wasSpeaking)
        return;
    if (release)
        sendLine(LineBuilder(QStringLiteral("**Ma(0)**"), wire::sfile).add(m_options.name).add(m_options.room).build());
    if (m_running && m_options.speakEveryMs > 0)
        m_speakAgain.start(ScriptedPlan::speakGapMs(m_random, m_options.speakEveryMs));
}

} // namespace tarnelo::service
