/*
 * Plays a room's control port for exactly one client. The first connection is kept and any later
 * one is aborted. Incoming bytes are split into trimmed lines and recorded, and only the first
 * line, the login, gets a reply line. The storm is paced by the client's socket: startStorm sends
 * one batch, and each time the socket's write buffer empties, bytesWritten calls feedStorm for the
 * next batch. This goes on until goOn returns false or the client is gone. The static builders
 * make the join, leave and chat records that the storm and the tests send.
 */
#include "stormserver.h"

#include "session/wire.h"

namespace tarnelo::test {

StormServer::StormServer(QObject *parent) : QObject(parent)
{
    // Port 0 lets the system choose a free port, which port() then reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // Several connections can be queued before the slot runs, so every pending one is taken
        // here.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            if (m_client) {
                socket->abort(); // one client is the whole room here
                socket->deleteLater();
                continue;
            }
            m_client = socket;
            connect(socket, &QTcpSocket::readyRead, this, [this] {
                // A line may arrive split across reads, so the bytes after the last newline stay
                // in m_partial until the next readyRead completes them.
                m_partial += m_client->readAll();
                for (qsizetype end = m_partial.indexOf('\n'); end >= 0; end = m_partial.indexOf('\n')) {
                    QString line = QString::fromUtf8(m_partial.left(end)).trimmed();
                    m_partial.remove(0, end + 1);
                    // Taken before the append, so only the very first line ever received is
                    // answered.
                    const bool first = m_received.isEmpty();
                    if (line.startsWith(QLatin1String("**ChAck**")))
                        ++m_keepAlives;
                    m_received << line;
                    if (first) // the login line: answered as a room would, with a line
                        send({QStringLiteral("**ChAck**") + wire::kSeparator});
                }
            });
            connect(socket, &QTcpSocket::bytesWritten, this, [this] {
                // bytesToWrite() of 0 means the previous batch has completely left this side, so
                // the storm goes only as fast as the client reads and never piles up in memory.
                if (m_storming && m_client->bytesToWrite() == 0)
                    feedStorm();
            });
        }
    });
}

void StormServer::send(const QStringList &lines)
{
    // Without a client the lines are dropped, not kept for later.
    if (!m_client)
        return;
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += wire::encodeLine(line);
    m_client->write(bytes);
}

void StormServer::startStorm(const QString &room, std::function<bool()> goOn, int batchPairs, int distinct)
{
    m_room = room;
    m_goOn = std::move(goOn);
    // Clamping turns a zero or negative batch into one pair and a zero distinct into 1, so the
    // modulo in feedStorm never divides by zero.
    m_batchPairs = std::max(1, batchPairs);
    m_distinct = std::max(1, distinct);
    m_storming = true;
    m_stormOver = false;
    // The first batch goes out at once, and every later one comes from bytesWritten.
    feedStorm();
}

void StormServer::feedStorm()
{
    // goOn is asked before every batch. Once it or the client is gone, m_storming turns false, so
    // bytesWritten stops feeding and stormOver() reports the end.
    if (!m_client || !m_goOn()) {
        m_storming = false;
        m_stormOver = true;
        return;
    }
    QStringList lines;
    lines.reserve(2 * m_batchPairs);
    // m_pairsSent keeps counting across batches, so the names cycle: with distinct 50, pairs 0, 49
    // and 50 use storm0, storm49 and storm0.
    for (int i = 0; i < m_batchPairs; ++i, ++m_pairsSent) {
        const QString name = QStringLiteral("storm%1").arg(m_pairsSent % m_distinct);
        lines << joinLine(name, m_room) << leaveLine(name);
    }
    send(lines);
}

QString StormServer::joinLine(const QString &name, const QString &room, const QString &imageUrl)
{
    // Nickname, address, disk, cpu, date, time, avatar, picture, then the states,
    // rank, privileges, microphone, camera and mutes, the country, two unread fields,
    // the device and the room.
    QStringList v = {name,
                     QStringLiteral("10.1.2.3"),
                     QStringLiteral("DISK"),
                     QStringLiteral("CPU"),
                     QStringLiteral("1/1/2026"),
                     QStringLiteral("0"),
                     QStringLiteral("3"),
                     imageUrl};
    // Eight given values plus thirteen "0" fields make 21, and the five appended below make 26
    // values, numbered 0 to 25.
    while (v.size() < 21)
        v << QStringLiteral("0");
    v << QStringLiteral("57") << QString() << QString() << QStringLiteral("PC") << room;
    QString line = QStringLiteral("**MeMo()**") + wire::kSeparator;
    for (int i = 0; i < v.size(); ++i)
        line += wire::sf(i) + v[i];
    return line + wire::sf(int(v.size()));
}

QString StormServer::leaveLine(const QString &name)
{
    return wire::LineBuilder(QStringLiteral("**MrM**()"), wire::sfile).add(name).build();
}

QString StormServer::chatLine(const QString &name, const QString &text, const QString &room)
{
    // The chat fields are built without a command and then go into the outer line as one field,
    // followed by the room.
    const QString body = wire::LineBuilder(QString(), wire::fi)
                             .add(name)
                             .add(QStringLiteral("#000000"))
                             .add(text)
                             .add(QStringLiteral("1"))
                             .add(QStringLiteral("0"))
                             .add(QStringLiteral("0"))
                             .fields();
    return wire::LineBuilder(QStringLiteral("**Msg(All)**"), wire::se).add(body).add(room).build();
}

} // namespace tarnelo::test
