#pragma once
// A hostile room's control port on 127.0.0.1: it takes one client, answers its login
// line with a keep-alive reply (so that the client counts the login as answered), and
// then sends whatever the test gives it, among it a storm of joins and leaves that
// goes on, as fast as the client's socket takes it, until the test says it is over.
//
//   StormServer server;
//   client.login()->EDPort->setText(QString::number(server.port()));
//   ... log in, enter the room from a page ...
//   server.startStorm(room, [&] { return server.keepAlives() < 2; });
//   waitUntil([&] { return server.stormOver(); });
//
// Everything the client writes is kept, one line per entry.
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace tarnelo::test {

class StormServer : public QObject {
    Q_OBJECT
public:
    explicit StormServer(QObject *parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    bool hasClient() const { return m_client != nullptr; }
    bool loginSeen() const { return !m_received.isEmpty(); }

    // The lines the client wrote, in order, and how many of them were keep-alives.
    const QStringList &received() const { return m_received; }
    int keepAlives() const { return m_keepAlives; }

    // Writes lines to the client at once, as one piece.
    void send(const QStringList &lines);

    // The storm: batches of `batchPairs` join+leave pairs of the users "storm0" …
    // "storm<distinct − 1>" in `room`, the next batch whenever the last one has left
    // this side, for as long as `goOn` says so (asked before every batch).
    void startStorm(const QString &room, std::function<bool()> goOn, int batchPairs = 250, int distinct = 50);
    bool stormOver() const { return m_stormOver; }
    qint64 pairsSent() const { return m_pairsSent; }

    // The lines of one user record, as a room sends them.
    static QString joinLine(const QString &name, const QString &room, const QString &imageUrl = {});
    static QString leaveLine(const QString &name);
    static QString chatLine(const QString &name, const QString &text, const QString &room);

private:
    void feedStorm();

    QTcpServer m_server;
    QTcpSocket *m_client = nullptr;
    QByteArray m_partial;
    QStringList m_received;
    int m_keepAlives = 0;
    QString m_room;
    std::function<bool()> m_goOn;
    int m_batchPairs = 0;
    int m_distinct = 1;
    bool m_storming = false;
    bool m_stormOver = false;
    qint64 m_pairsSent = 0;
};

} // namespace tarnelo::test
