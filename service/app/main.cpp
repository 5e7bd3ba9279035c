// tarnelo-service: the stand-in chat service, or its admin command line.
#include "admincli.h"
#include "connectionguard.h"
#include "demo.h"
#include "epolldispatcher.h"
#include "filemodes.h"
#include "service.h"
#include "session/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QSocketNotifier>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnelo::service;

namespace {

int g_signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the event loop, so that the database is closed properly.
void quitOnStopSignals(QCoreApplication &app)
{
    if (::pipe(g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// The caller's own database; the folder is made only by what writes to it.
QString defaultDbPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QStringLiteral("tarnelo-service.db"));
}

// Each user holds a control connection and up to two voice connections: the soft
// limit of open files a system service gets (1024) would hold a few hundred users. The
// hard limit is what the administrator allows (the unit's LimitNOFILE); take all of it.
void raiseFileLimit()
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return;
    const rlim_t was = files.rlim_cur;
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &files) != 0)
            files.rlim_cur = was;
    }
    auto text = [](rlim_t v) {
        return v == RLIM_INFINITY ? QStringLiteral("unlimited") : QString::number(qulonglong(v));
    };
    qInfo().noquote() << QStringLiteral("open files: %1 allowed (soft limit was %2, hard limit %3)")
                             .arg(text(files.rlim_cur), text(was), text(files.rlim_max));
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // Nothing the service writes is for other local users (the database holds passwords):
    // the umask it was started with is only ever tightened. The files it makes on purpose
    // get their modes explicitly; this covers whatever else SQLite or Qt may create.
    const mode_t startedWith = ::umask(0);
    ::umask(startedWith | 027);
    const bool serving =
        !std::any_of(argv + 1, argv + argc, [](const char *a) { return isAdminCommand(QString::fromLocal8Bit(a)); });
    if (serving) {
        raiseFileLimit();
        // Kept from the start: with it a listener refuses cleanly when the rest are gone.
        spareDescriptor::reserve();
        // TARNELO_SERVICE_QT_LOOP=1 keeps Qt's own loop (to compare the two).
        if (qEnvironmentVariableIntValue("TARNELO_SERVICE_QT_LOOP") != 1)
            QCoreApplication::setEventDispatcher(new EpollDispatcher);
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnelo-service"));
    QCoreApplication::setApplicationVersion(tarnelo::programVersion());
    QTextStream out(stdout), err(stderr);
    auto fail = [&err](const QString &why) {
        err << "tarnelo-service: " << why << "\n" << usage();
        err.flush();
        return 2;
    };

    ServiceOptions options;
    QStringList rest;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString &target) {
            if (i + 1 >= args.size())
                return false;
            target = args[++i];
            return true;
        };
        QString v;
        bool ok = true;
        if (!rest.isEmpty()) {
            rest << a; // everything after the command word belongs to the command
        } else if (a == QLatin1String("--db")) {
            ok = value(options.dbPath);
        } else if (a == QLatin1String("--listen")) {
            ok = value(v) && options.listen.setAddress(v);
        } else if (a == QLatin1String("--web-port")) {
            ok = value(v);
            options.webPort = v.toInt(&ok);
            ok = ok && options.webPort >= 0 && options.webPort <= 65535;
        } else if (a == QLatin1String("--plain-relay")) {
            options.plainRelay = true;
        } else if (a == QLatin1String("--demo")) {
            options.demo = true;
        } else if (a == QLatin1String("--bots")) {
            ok = value(v);
            options.bots = v.toInt(&ok);
            ok = ok && options.bots >= 0 && options.bots <= 5000;
        } else if (a == QLatin1String("--bot-speech")) {
            ok = value(v);
            options.botSpeechMs = v.toInt(&ok);
            ok = ok && options.botSpeechMs >= 0;
        } else if (a == QLatin1String("--rate")) {
            ok = value(v);
            options.rate = v.toDouble(&ok);
            ok = ok && options.rate >= 0;
        } else if (a == QLatin1String("--room")) {
            ok = value(v);
            const QStringList parts = v.split(QLatin1Char(':'));
            bool okRoom = false, okPort = true;
            const int room = parts.value(0).toInt(&okRoom);
            const int port = parts.size() > 1 ? parts[1].toInt(&okPort) : 0;
            ok =
                ok && okRoom && okPort && parts.size() <= 2 && room >= 1 && room <= 63035 && port >= 0 && port <= 65535;
            options.rooms.insert(room, quint16(port));
        } else if (a == QLatin1String("--idle-timeout")) {
            ok = value(v);
            const double secs = v.toDouble(&ok);
            ok = ok && secs > 0;
            options.limits.idleTimeoutMs = int(secs * 1000);
            options.limits.ghostAfterMs = std::min(options.limits.ghostAfterMs, options.limits.idleTimeoutMs / 2);
        } else if (a == QLatin1String("--write-limit")) {
            ok = value(v);
            options.limits.writeLimitBytes = v.toLongLong(&ok);
            ok = ok && options.limits.writeLimitBytes >= 1024;
        } else if (a == QLatin1String("--line-rate")) {
            // BURST:PER_SECOND of each kind of line a connection may write; 0 turns it off.
            ok = value(v);
            const QStringList parts = v.split(QLatin1Char(':'));
            bool okBurst = true, okRate = true;
            const double burst = parts.value(0).toDouble(&okBurst);
            const double rate = parts.size() > 1 ? parts[1].toDouble(&okRate) : 0;
            ok = ok && okBurst && okRate && parts.size() <= 2 && burst >= 0 && rate >= 0;
            options.limits.flood.burst = burst;
            options.limits.flood.perSecond = burst > 0 ? rate : 0;
        } else if (a == QLatin1String("--picture-limits")) {
            // PICTURES_PER_HOUR:BYTES_PER_HOUR:TOTAL_BYTES of the picture upload.
            ok = value(v);
            const QStringList parts = v.split(QLatin1Char(':'));
            bool ok1 = false, ok2 = false, ok3 = false;
            options.pictures.perHour = parts.value(0).toInt(&ok1);
            options.pictures.bytesPerHour = parts.value(1).toLongLong(&ok2);
            options.pictures.totalBytes = parts.value(2).toLongLong(&ok3);
            ok = ok && ok1 && ok2 && ok3 && parts.size() == 3 && options.pictures.perHour >= 0 &&
                 options.pictures.bytesPerHour >= 0 && options.pictures.totalBytes >= 0;
        } else if (a == QLatin1String("--sessions-per-address")) {
            // Users of one room from one address; 0: any number.
            ok = value(v);
            options.limits.sessionsPerAddress = v.toInt(&ok);
            ok = ok && options.limits.sessionsPerAddress >= 0;
        } else if (a == QLatin1String("--password-tries")) {
            // FREE:LOCK_AFTER:LOCK_SECONDS wrong passwords from one address; 0 turns it off.
            ok = value(v);
            const QStringList parts = v.split(QLatin1Char(':'));
            bool ok1 = false, ok2 = true, ok3 = true;
            options.passwords.freeFailures = parts.value(0).toInt(&ok1);
            if (parts.size() > 1)
                options.passwords.lockAfter = parts[1].toInt(&ok2);
            if (parts.size() > 2)
                options.passwords.lockSeconds = parts[2].toLongLong(&ok3);
            if (parts.size() == 1 && options.passwords.freeFailures == 0)
                options.passwords.lockAfter = 0;
            ok = ok && ok1 && ok2 && ok3 && parts.size() <= 3 && options.passwords.freeFailures >= 0 &&
                 options.passwords.lockAfter >= 0 && options.passwords.lockSeconds > 0 &&
                 (options.passwords.lockAfter == 0 || options.passwords.lockAfter > options.passwords.freeFailures);
        } else if (a == QLatin1String("--login-rate")) {
            // BURST:PER_SECOND[:WAIT_SECONDS] logins from one address; 0 turns it off.
            ok = value(v);
            const QStringList parts = v.split(QLatin1Char(':'));
            bool ok1 = false, ok2 = true, ok3 = true;
            options.logins.burst = parts.value(0).toDouble(&ok1);
            options.logins.perSecond = parts.size() > 1 ? parts[1].toDouble(&ok2) : 0;
            const double wait = parts.size() > 2 ? parts[2].toDouble(&ok3) : options.logins.maxWaitMs / 1000.0;
            options.logins.maxWaitMs = qint64(wait * 1000);
            const bool off = parts.size() == 1 && options.logins.burst == 0;
            ok = ok && ok1 && ok2 && ok3 && parts.size() <= 3 && wait >= 0 &&
                 (off || (options.logins.burst >= 1 && options.logins.perSecond > 0));
        } else if (a == QLatin1String("--login-records")) {
            // Login records of one address a minute; 0: no bound.
            ok = value(v);
            options.logins.recordsPerMinute = v.toInt(&ok);
            ok = ok && options.logins.recordsPerMinute >= 0;
        } else if (a == QLatin1String("--prelogin") || a == QLatin1String("--web-requests")) {
            // N:SECONDS connections from one address not logged in (not answered) yet, and
            // the time each has from its connection; 0 for either: no limit.
            PendingLimits &limits = a == QLatin1String("--prelogin") ? options.limits.pending : options.webPending;
            ok = value(v);
            const QStringList parts = v.split(QLatin1Char(':'));
            bool ok1 = false, ok2 = false;
            limits.perAddress = parts.value(0).toInt(&ok1);
            const double secs = parts.value(1).toDouble(&ok2);
            limits.deadlineMs = int(secs * 1000);
            ok = ok && ok1 && ok2 && parts.size() == 2 && limits.perAddress >= 0 && secs >= 0 && secs <= 86400;
        } else if (a == QLatin1String("--upload-limits")) {
            // PER_ADDRESS:TOTAL[:MIN_BYTES_PER_SECOND[:GRACE_SECONDS]] request bodies read at once,
            // and how fast each must come.
            ok = value(v);
            const QStringList parts = v.split(QLatin1Char(':'));
            bool ok1 = false, ok2 = false, ok3 = true, ok4 = true;
            options.uploads.perAddress = parts.value(0).toInt(&ok1);
            options.uploads.total = parts.value(1).toInt(&ok2);
            if (parts.size() > 2)
                options.uploads.minBytesPerSecond = parts[2].toInt(&ok3);
            if (parts.size() > 3)
                options.uploads.graceSeconds = parts[3].toInt(&ok4);
            ok = ok && ok1 && ok2 && ok3 && ok4 && parts.size() >= 2 && parts.size() <= 4 &&
                 options.uploads.perAddress >= 0 && options.uploads.total >= 0 &&
                 options.uploads.minBytesPerSecond >= 0 && options.uploads.graceSeconds >= 0;
        } else if (a == QLatin1String("--frame-memory")) {
            // PER_ADDRESS:TOTAL bytes of webcam frames held.
            ok = value(v);
            const QStringList parts = v.split(QLatin1Char(':'));
            bool ok1 = false, ok2 = false;
            options.frames.perAddress = parts.value(0).toLongLong(&ok1);
            options.frames.total = parts.value(1).toLongLong(&ok2);
            ok = ok && ok1 && ok2 && parts.size() == 2 && options.frames.perAddress >= 0 && options.frames.total >= 0;
        } else if (a == QLatin1String("--cert")) {
            ok = value(options.certFile);
        } else if (a == QLatin1String("--key")) {
            ok = value(options.keyFile);
        } else if (a == QLatin1String("--version")) {
            out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << "\n";
            return 0;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << usage();
            return 0;
        } else if (isAdminCommand(a)) {
            rest << a;
        } else {
            return fail(QStringLiteral("unknown argument %1").arg(a));
        }
        if (!ok)
            return fail(QStringLiteral("bad value for %1").arg(a));
    }
    const bool dbNamed = !options.dbPath.isEmpty();
    if (!dbNamed)
        options.dbPath = defaultDbPath();
    if (!rest.isEmpty())
        return runAdmin({options.dbPath, dbNamed}, rest, out, err);
    if (!dbNamed)
        makePrivateFolder(QFileInfo(options.dbPath).absolutePath(), false);
    if (options.demo && options.bots == 0)
        options.bots = kDemoScriptedUsers;

    quitOnStopSignals(app);
    Service service(options);
    QString error;
    if (!service.start(&error)) {
        err << "tarnelo-service: " << error << "\n";
        err.flush();
        return 1;
    }
    return app.exec();
}
