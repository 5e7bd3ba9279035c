#pragma once
// A raw control connection for service tests: sends lines, keeps every line received.
#include <QStringList>
#include <QTcpSocket>

#include <session/wire.h>

#include <optional>

namespace tarnelo::test {

struct LoginFields {
    QString name;
    QString machine; // empty: derived from the name
    QString roomPassword;
    QString room;
    QString namePassword;
    QString version;   // empty: the client's version hash
    QString clientTag; // empty: the client's tag
    QString digest;    // empty: the digest of the machine identifier
    QString icon = QStringLiteral("3");
};

QString loginLine(const LoginFields &fields);
QString machineFor(const QString &name);
// Whether `got` is `sent` as the others get it: as sent, but for the sender's own machine
// (`machineFor(sender)` in the sent line), which reaches them opaque, and the real
// machines and BIOS serials of others in its fields, which may.
bool isRelayedOrder(const QString &got, const QString &sent, const QString &sender);
// A web page as fetched: its HTTP status (0 when none came) and its body.
struct WebPage {
    int status = 0;
    QByteArray body;
};
WebPage fetchPage(const QString &url);
// The text of a web page (empty when it cannot be had).
QString pageText(const QString &url);
// A page fetched with a plain GET from another loopback address; its headers come
// with it in `headers`.
WebPage fetchPageFrom(const QString &localAddress, const QString &url, QByteArray *headers = nullptr);
// A picture upload as the client sends it, from a loopback address, to a route such as
// "/mndkasda/up.php" (chat pictures) or "/PCUPC/up.php" (profile pictures); the reply's body.
QByteArray uploadPicture(quint16 web, const QString &from, const QByteArray &picture,
                         const QByteArray &path = "/mndkasda/up.php");

class LineClient {
public:
    LineClient();
    bool connectTo(quint16 port, int timeoutMs = 5000);
    // From another loopback address ("127.0.0.2" …): a user on a machine of their own.
    bool connectFrom(const QString &localAddress, quint16 port, int timeoutMs = 5000);
    void send(const QString &line);
    void sendRaw(const QByteArray &bytes);
    // Logs in and waits for the first session reply; returns its token.
    QString login(const LoginFields &fields, int timeoutMs = 5000);
    // Logs in and waits until the room has been entered ("*MrROpE3*").
    bool enter(const LoginFields &fields, int timeoutMs = 5000);

    // Waits for a line received after `from` whose token is `token`; its index.
    std::optional<qsizetype> waitFor(const QString &token, qsizetype from = 0, int timeoutMs = 5000);
    bool waitForLine(const QString &line, qsizetype from = 0, int timeoutMs = 5000);
    // A moderator's order as the others get it (`isRelayedOrder`).
    bool waitForOrder(const QString &line, const QString &moderator, qsizetype from = 0, int timeoutMs = 5000);
    bool waitDisconnected(int timeoutMs = 5000);
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    const QStringList &lines(); // everything received so far
    QStringList linesWithToken(const QString &token);
    qsizetype count() { return lines().size(); }
    // Lines that came in longer than the line limit (and were dropped by the reader).
    qsizetype droppedLines() const { return m_reader.droppedLines(); }
    QTcpSocket &socket() { return m_socket; }

private:
    void pump();
    QTcpSocket m_socket;
    wire::LineReader m_reader;
    QStringList m_lines;
};

} // namespace tarnelo::test
