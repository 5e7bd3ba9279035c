/*
 * Drives the service's control port and web port as a client would, for tests. LineClient writes
 * encoded lines to a TCP socket and drains replies through a wire::LineReader into m_lines, both
 * on readyRead and on every lines() call. m_lines only grows, so callers take count() before
 * acting and wait from that index. Each wait helper polls lines() inside waitUntil until a token
 * or a whole line shows up after that index, or the timeout ends. The free functions build the
 * login line, match relayed orders whose machine fields may come back opaque, and fetch or upload
 * over raw HTTP, some from a chosen loopback address.
 */
#include "lineclient.h"

#include "testenv.h"

#include <session/connectionform.h>
#include <session/machineid.h>

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <algorithm>

namespace tarnelo::test {

// Takes the first 16 hex digits of the name's MD5 in upper case, so the same name always gives the
// same machine, and the value has the ^[0-9A-F]{16}$ shape that isRelayedOrder checks for.
QString machineFor(const QString &name)
{
    return QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex().left(16))
        .toUpper();
}

// Builds one regex from `sent`: the marker matches split it into values, each marker is kept
// literally and each value becomes a literal or an alternation through piece. Example:
// "X*Sfile01Y" becomes X, then the escaped marker, then Y.
bool isRelayedOrder(const QString &got, const QString &sent, const QString &sender)
{
    // Field by field: the sender's machine always comes opaque, another user's real
    // machine or BIOS serial (known to the service) may.
    static const QRegularExpression marker(QStringLiteral("\\*Sfile(?:[0-9][0-9]|\\*[0-9A-Z])"));
    // Only these exact shapes count as a machine or a BIOS value; anything else in a field has to
    // come back verbatim.
    static const QRegularExpression machine(QStringLiteral("^[0-9A-F]{16}$"));
    static const QRegularExpression bios(QStringLiteral("^UUID-[0-9A-F]{16}$"));
    auto piece = [&](const QString &value) {
        // The sender's own machine may not arrive as sent: only an opaque value, m followed by 20
        // hex digits, is accepted in its place.
        if (value == machineFor(sender))
            return QStringLiteral("m[0-9A-F]{20}");
        const QString same = QRegularExpression::escape(value);
        if (machine.match(value).hasMatch())
            return QStringLiteral("(?:%1|m[0-9A-F]{20})").arg(same);
        if (bios.match(value).hasMatch())
            return QStringLiteral("(?:%1|b[0-9A-F]{20})").arg(same);
        return same;
    };
    QString pattern;
    qsizetype at = 0;
    for (auto it = marker.globalMatch(sent); it.hasNext();) {
        const auto m = it.next();
        pattern += piece(sent.mid(at, m.capturedStart() - at)) + QRegularExpression::escape(m.captured());
        at = m.capturedEnd();
    }
    // The text after the last marker, or the whole of `sent` when it has no marker, is the final
    // value.
    pattern += piece(sent.mid(at));
    // Anchoring makes a partial match fail, so `got` may carry nothing before or after these
    // fields.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(got).hasMatch();
}

QString loginLine(const LoginFields &f)
{
    // An empty machine field falls back to the name's derived machine, so a name logs in as the
    // same machine each time. The BIOS field and the default digest both follow this machine.
    const QString machine = f.machine.isEmpty() ? machineFor(f.name) : f.machine;
    // Empty version, tag and digest fall back to the client's own values, so only a test that sets
    // one of them sends something the service may refuse.
    return wire::LineBuilder(QStringLiteral("*كسامموريونايككسبسمة*(2)"), wire::ent)
        .add(f.name)
        .add(machine)
        .add(f.roomPassword)
        .add(f.room)
        .add(f.namePassword)
        .add(f.version.isEmpty() ? TfrmSoc::versionHash() : f.version)
        .add(QStringLiteral("UUID-") + machine)
        .add(QStringLiteral("1"))
        .add(f.clientTag.isEmpty() ? TfrmSoc::clientTag() : f.clientTag)
        .add(f.icon)
        .add(QStringLiteral("test-host"))
        .add(f.digest.isEmpty() ? identifierDigest(machine) : f.digest)
        .build();
}

LineClient::LineClient()
{
    // Lines are drained as soon as data arrives as well as on lines(); both paths go through pump.
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { pump(); });
}

bool LineClient::connectTo(quint16 port, int timeoutMs)
{
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return waitUntil([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs);
}

bool LineClient::connectFrom(const QString &localAddress, quint16 port, int timeoutMs)
{
    // Binding first fixes the source address, so the service sees another peer. A failed bind
    // returns false without connecting.
    if (!m_socket.bind(QHostAddress(localAddress)))
        return false;
    return connectTo(port, timeoutMs);
}

void LineClient::send(const QString &line)
{
    m_socket.write(wire::encodeLine(line));
}
// The bytes go out exactly as given, without encodeLine, so a test can send invalid UTF-8.
void LineClient::sendRaw(const QByteArray &bytes)
{
    m_socket.write(bytes);
}

void LineClient::pump()
{
    m_reader.feed(m_socket.readAll());
    // next() is drained until it yields nothing, so every line the reader has completed is
    // appended in arrival order.
    while (auto line = m_reader.next())
        m_lines << *line;
}

const QStringList &LineClient::lines()
{
    // Pumps first, so the result holds data that arrived before readyRead was handled.
    pump();
    return m_lines;
}

QStringList LineClient::linesWithToken(const QString &token)
{
    QStringList out;
    for (const QString &l : lines())
        if (wire::messageToken(l) == token)
            out << l;
    return out;
}

std::optional<qsizetype> LineClient::waitFor(const QString &token, qsizetype from, int timeoutMs)
{
    // Stays empty on timeout. Lines before index `from` are never searched.
    std::optional<qsizetype> found;
    waitUntil(
        [&] {
            const QStringList &all = lines();
            for (qsizetype i = from; i < all.size(); ++i)
                if (wire::messageToken(all[i]) == token) {
                    found = i;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

bool LineClient::waitForLine(const QString &line, qsizetype from, int timeoutMs)
{
    // Matches a whole line exactly, not just its token.
    return waitUntil([&] { return lines().indexOf(line, from) >= 0; }, timeoutMs);
}

WebPage fetchPage(const QString &url)
{
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(url)));
    waitUntil([reply] { return reply->isFinished(); }, 10000);
    WebPage page;
    // On timeout or without HTTP the attribute is invalid and the status reads 0.
    page.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    page.body = reply->readAll();
    reply->deleteLater();
    return page;
}

QString pageText(const QString &url)
{
    return QString::fromUtf8(fetchPage(url).body);
}

WebPage fetchPageFrom(const QString &localAddress, const QString &url, QByteArray *headers)
{
    const QUrl u(url);
    QTcpSocket socket;
    // Returned unchanged, with status 0 and an empty body, when binding, connecting or finding the
    // header end fails.
    WebPage page;
    if (!socket.bind(QHostAddress(localAddress)))
        return page;
    socket.connectToHost(u.host(), quint16(u.port()));
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return page;
    // Connection: close makes the server's close mark the end of the reply. The '?' is added even
    // when the query is empty.
    socket.write("GET " + u.path(QUrl::FullyEncoded).toLatin1() + '?' + u.query(QUrl::FullyEncoded).toLatin1() +
                 " HTTP/1.1\r\nHost: " + u.host().toLatin1() + "\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    waitUntil(
        [&] {
            reply += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000);
    // One last read after the wait picks up bytes still buffered when the state changed.
    reply += socket.readAll();
    const qsizetype end = reply.indexOf("\r\n\r\n");
    if (end < 0)
        return page;
    const QByteArray head = reply.left(end);
    // The status is the second space-separated word, e.g. "HTTP/1.1 404 Not Found" gives 404.
    page.status = head.split(' ').value(1).toInt();
    page.body = reply.mid(end + 4);
    if (headers)
        *headers = head;
    return page;
}

bool LineClient::waitForOrder(const QString &line, const QString &moderator, qsizetype from, int timeoutMs)
{
    return waitUntil(
        [&] {
            const QStringList &all = lines();
            // `from` is clamped to the list size, so a start past the end finds nothing instead of
            // forming an invalid iterator.
            return std::any_of(all.begin() + std::min(from, all.size()), all.end(),
                               [&](const QString &got) { return isRelayedOrder(got, line, moderator); });
        },
        timeoutMs);
}

bool LineClient::waitDisconnected(int timeoutMs)
{
    return waitUntil([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

QString LineClient::login(const LoginFields &fields, int timeoutMs)
{
    // Counting before sending keeps earlier lines out of the search.
    const qsizetype from = count();
    send(loginLine(fields));
    QString token;
    waitUntil(
        [&] {
            const QStringList &all = lines();
            for (qsizetype i = from; i < all.size(); ++i) {
                const QString t = wire::messageToken(all[i]);
                // Lines without a token are skipped. The first line that has one, whether
                // acceptance or refusal, decides the result; an empty result means timeout.
                if (!t.isEmpty()) {
                    token = t;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return token;
}

bool LineClient::enter(const LoginFields &fields, int timeoutMs)
{
    const qsizetype from = count();
    // Both waits start at the same index. && skips waiting for *MrROpE3* when the login is
    // refused.
    return login(fields, timeoutMs) == QLatin1String("*MRoom*") &&
           waitFor(QStringLiteral("*MrROpE3*"), from, timeoutMs).has_value();
}

QByteArray uploadPicture(quint16 web, const QString &from, const QByteArray &picture, const QByteArray &path)
{
    QTcpSocket socket;
    socket.bind(QHostAddress(from));
    socket.connectToHost(QStringLiteral("127.0.0.1"), web);
    if (!socket.waitForConnected(5000))
        return {};
    // A single multipart part named image1 with boundary b; Content-Length is the body's byte
    // count.
    const QByteArray body = "--b\r\nContent-Disposition: form-data; name=\"image1\"; filename=\"a.png\"\r\n"
                            "Content-Type: file\r\n\r\n" +
                            picture + "\r\n--b--\r\n";
    socket.write("POST " + path +
                 " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray reply;
    waitUntil(
        [&] {
            reply += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000);
    reply += socket.readAll();
    // Only what follows the first blank line is returned: the status line and headers are dropped.
    return reply.mid(reply.indexOf("\r\n\r\n") + 4);
}

} // namespace tarnelo::test
