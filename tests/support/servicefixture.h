#pragma once
// A real tarnelo-service for a test: its own temporary database, one fresh room on a
// free control port, HTTP pages on a free web port, all on 127.0.0.1.
//
//   test::ServiceFixture service;
//   ASSERT_TRUE(service.start()) << service.output();
//   service.admin({"account", "add", QString::number(service.room()), "Ali", "secret", "2"});
//   QTcpSocket control; control.connectToHost(service.host(), service.controlPort());
//   ...
//   service.restart();   // same database, same room and (when still free) the same ports
//
// The limits per address (sessions in a room, wrong passwords, uploads at once, logins
// and their records, connections not logged in, web requests at once) are raised or
// off, as all clients of a test share 127.0.0.1; a test that checks one of them passes
// its own value in `extraArgs`.
// With the environment variable TARNELO_PLAIN_RELAY=1 (the test mains set it for the
// argument --plain-relay) every service starts with --plain-relay: it relays room lines
// to the whole room as written, and the clients must pick out what is theirs.
//
// Room numbers are random in 20000..29999 so that services of tests running in parallel
// never share a voice port (room + 2500). Everything the service prints is kept in
// output(). The service is stopped by the destructor.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace tarnelo::test {

class ServiceFixture {
public:
    ServiceFixture();
    ~ServiceFixture();
    ServiceFixture(const ServiceFixture &) = delete;
    ServiceFixture &operator=(const ServiceFixture &) = delete;

    // Starts the service and waits (up to 20 s) for its "ready" line. `extraArgs` go to
    // the service after the fixture's own options (for example {"--idle-timeout", "2"}).
    // The same arguments are used again by restart(). True when the service is ready.
    bool start(const QStringList &extraArgs = {});
    // Open files (descriptors) the service may hold, set before it starts; 0: as
    // inherited. For the next start() or restart().
    // `hard`: the hard limit when above `descriptors` (the service may raise its own
    // soft limit up to it); otherwise both are `descriptors`.
    void setFileLimit(int descriptors, int hard = 0)
    {
        m_fileLimit = descriptors;
        m_fileLimitHard = hard;
    }
    // The service's process id (0 when it is not running).
    qint64 pid() const;
    // Whether the services of this test run relay plainly.
    static bool plainRelay();

    int room() const { return m_room; }
    quint16 controlPort() const { return m_controlPort; }
    quint16 voicePort() const { return m_voicePort; }
    quint16 webPort() const { return m_webPort; }
    QString webBase() const { return m_webBase; } // "http://127.0.0.1:PORT/tarnelochatwebroot/"
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString dbPath() const;
    QString roomText() const { return QString::number(m_room); }
    // The client's start argument for this room: "tarnelo:Room_1<room>Room_2<port>Room_3".
    QString roomAddress() const;
    // Writes a client deployment file (tarnelo.ini) pointing at this service into `dir`
    // and returns its path; `timing` lines (e.g. "keepalive_ms=500") go to [timing].
    QString writeClientConfig(const QString &dir, const QStringList &timing = {}) const;

    struct AdminResult {
        int exitCode = -1;
        QString output; // standard output, then standard error
        QString out;    // standard output alone (what a command lists)
        QString err;    // standard error alone (the database it used, what went wrong)
        bool ok() const { return exitCode == 0; }
    };
    // Runs the service's admin command line on the same database and waits for it, e.g.
    // admin({"account", "add", roomText(), "Ali", "secret", "2"}) or
    // admin({"ban", "add", roomText(), "name", "Ali"}). See `tarnelo-service help`.
    AdminResult admin(const QStringList &args) const;

    void stop(); // asks the service to end (SIGTERM) and waits for it
    void kill(); // ends it at once (SIGKILL), as a crash would
    bool running() const;
    qint64 processId() const; // 0 when not running
    // Stops it if it runs, then starts it again on the same database, room and ports.
    bool restart();

    QString output() const; // all it printed so far

private:
    bool launch(quint16 controlPort, quint16 webPort);

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QStringList m_extraArgs;
    mutable QString m_output;
    int m_room = 0;
    quint16 m_controlPort = 0;
    quint16 m_voicePort = 0;
    quint16 m_webPort = 0;
    QString m_webBase;
    int m_fileLimit = 0;
    int m_fileLimitHard = 0;
};

} // namespace tarnelo::test
