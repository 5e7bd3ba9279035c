// Password guessing from one address: how many owner passwords can a script try, and
// does the right one get through? Every 100th attempt carries the right password; at
// the end the owner logs in from another address. Prints figures; never fails.
//
//   bench_guessing [--seconds S] [--service PROGRAM] [-- SERVICE_ARGS...]
//
// S (default 13) seconds of attempts one after the other from 127.0.0.2. PROGRAM is
// the tarnelo-service to measure (default: this build's); SERVICE_ARGS go to it, for
// example "--password-tries 0" for a service that checks every password.
#include "benchservice.h"
#include "lineclient.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTextStream>

#include <map>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

QString attempt(bench::BenchService &service, const QString &from, const QString &password)
{
    LineClient c;
    c.socket().bind(QHostAddress(from));
    if (!c.connectTo(service.controlPort()))
        return QStringLiteral("(no connection)");
    LoginFields f;
    f.name = QStringLiteral("Owner");
    f.room = service.roomText();
    f.roomPassword = password;
    const QString reply = c.login(f);
    return reply.isEmpty() ? QStringLiteral("(no reply)") : reply;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    int seconds = 13;
    QString program = binaryPath(QStringLiteral("tarnelo-service"));
    QStringList serviceArgs;
    bench::readCommandLine(app.arguments().mid(1), program, serviceArgs,
                           [&](const QString &option, const QString &value) {
                               if (option != QLatin1String("--seconds"))
                                   return false;
                               seconds = std::max(1, value.toInt());
                               return true;
                           });
    bench::BenchService service;
    QString output;
    if (!service.start(program, serviceArgs, &output)) {
        out << "the service did not start\n" << output;
        return 1;
    }
    if (!service.admin({QStringLiteral("account"), QStringLiteral("add"), service.roomText(), QStringLiteral("Owner"),
                        QStringLiteral("right-one"), QStringLiteral("6")})) {
        out << "cannot add the owner's account\n";
        return 1;
    }

    std::map<QString, int> replies;
    int attempts = 0, rightTried = 0, rightAccepted = 0;
    qint64 lastAcceptedMs = -1;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        const bool right = ++attempts % 100 == 0;
        const QString reply = attempt(service, QStringLiteral("127.0.0.2"),
                                      right ? QStringLiteral("right-one") : QStringLiteral("guess%1").arg(attempts));
        ++replies[reply];
        if (right) {
            ++rightTried;
            if (reply == QLatin1String("*MRoom*")) {
                ++rightAccepted;
                lastAcceptedMs = clock.elapsed();
            }
        }
    }
    const double elapsed = clock.elapsed() / 1000.0;
    const QString owner = attempt(service, QStringLiteral("127.0.0.1"), QStringLiteral("right-one"));
    // The service logs the count of wrong passwords of an address from the one that
    // makes it wait on: the last count is how many it checked.
    int checked = 0;
    static const QRegularExpression counted(QStringLiteral("(\\d+) wrong passwords from 127\\.0\\.0\\.2"));
    for (auto it = counted.globalMatch(service.output()); it.hasNext();)
        checked = std::max(checked, it.next().captured(1).toInt());

    out << "service: " << program << (serviceArgs.isEmpty() ? QString() : " " + serviceArgs.join(' ')) << "\n"
        << "attempts from 127.0.0.2: " << attempts << " in " << QString::number(elapsed, 'f', 1) << " s ("
        << QString::number(attempts / elapsed, 'f', 0) << " a second)\n";
    for (const auto &[reply, n] : replies)
        out << "  reply " << reply << ": " << n << "\n";
    out << "right password (every 100th attempt): accepted " << rightAccepted << " of " << rightTried
        << (lastAcceptedMs >= 0 ? QStringLiteral(", last after %1 ms").arg(lastAcceptedMs) : QString()) << "\n"
        << "the owner from 127.0.0.1 afterwards: " << owner << "\n"
        << "wrong passwords the service checked (by its log; a service without the limit logs none): " << checked
        << "\n";
    out.flush();
    return 0;
}
