#include "servicefixture.h"

#include "testenv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace tarnelo::test {

namespace {
// Time each launch has to report ready, and how many rooms start() tries.
constexpr int kStartTimeoutMs = 20000;
constexpr int kAttempts = 6;

QString serviceProgram()
{
    return binaryPath(QStringLiteral("tarnelo-service"));
}
} // namespace

ServiceFixture::ServiceFixture() = default;

ServiceFixture::~ServiceFixture()
{
    stop();
}

QString ServiceFixture::dbPath() const
{
    return m_dir.filePath(QStringLiteral("service.db"));
}

QString ServiceFixture::roomAddress() const
{
    // Uses m_room and the control port read from the service's room line.
    return QStringLiteral("tarnelo:Room_1%1Room_2%2Room_3").arg(m_room).arg(m_controlPort);
}

QString ServiceFixture::writeClientConfig(const QString &dir, const QStringList &timing) const
{
    // Overwrites any tarnelo.ini there; an empty path means it could not be opened.
    const QString path = QDir(dir).filePath(QStringLiteral("tarnelo.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(m_webPort);
    QString text = QStringLiteral("[deployment]\nchat_host=127.0.0.1\nweb_base=%1\nupload_base=%2\nsite=%2\n"
                                  "directory_base=%2\n")
                       .arg(m_webBase, origin);
    if (!timing.isEmpty())
        text += QStringLiteral("[timing]\n") + timing.join(QLatin1Char('\n')) + QLatin1Char('\n');
    file.write(text.toUtf8());
    return path;
}

ServiceFixture::AdminResult ServiceFixture::admin(const QStringList &args) const
{
    QProcess cli;
    cli.start(serviceProgram(), QStringList{QStringLiteral("--db"), dbPath()} + args);
    AdminResult result;
    // A command that runs past 30 s is killed and reported in `output` only.
    if (!cli.waitForFinished(30000)) {
        cli.kill();
        cli.waitForFinished();
        result.output = QStringLiteral("admin command did not finish");
        return result;
    }
    result.out = QString::fromUtf8(cli.readAllStandardOutput());
    result.err = QString::fromUtf8(cli.readAllStandardError());
    result.output = result.out + result.err;
    // A crash gives -1, which no normal exit code matches.
    result.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    return result;
}

bool ServiceFixture::plainRelay()
{
    return qEnvironmentVariable("TARNELO_PLAIN_RELAY") == QLatin1String("1");
}

bool ServiceFixture::start(const QStringList &extraArgs)
{
    m_extraArgs = extraArgs;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // A random room in a range whose voice ports (room + 2500) stay below the
        // kernel's ephemeral ports; a clash with another test's room just retries.
        m_room = 20000 + int(QRandomGenerator::global()->bounded(10000));
        if (launch(0, 0))
            return true;
        // The next attempt starts with a fresh database.
        QFile::remove(dbPath());
    }
    return false;
}

qint64 ServiceFixture::pid() const
{
    // Nonzero from the moment the process starts, unlike processId(), which needs Running.
    return m_process && m_process->state() != QProcess::NotRunning ? m_process->processId() : 0;
}

bool ServiceFixture::launch(quint16 controlPort, quint16 webPort)
{
    // Any earlier service process is ended first.
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // A test process that dies (a crash, a timeout) takes its service with it.
    m_process->setChildProcessModifier([limit = m_fileLimit, hard = std::max(m_fileLimit, m_fileLimitHard)] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (limit > 0) {
            struct rlimit files = {};
            files.rlim_cur = rlim_t(limit);
            files.rlim_max = rlim_t(hard);
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
    });
    // Port 0 lets the service choose; restart() passes the old ones.
    QStringList args{QStringLiteral("--db"),       dbPath(),
                     QStringLiteral("--listen"),   QStringLiteral("127.0.0.1"),
                     QStringLiteral("--web-port"), QString::number(webPort),
                     QStringLiteral("--room"),     QStringLiteral("%1:%2").arg(m_room).arg(controlPort)};
    // Every client of a test comes from 127.0.0.1, and tests try wrong passwords on
    // purpose: the limits per address are raised (a test may set its own after these).
    // Logins and their records from 127.0.0.1 are not limited at all.
    const std::pair<const char *, const char *> raised[] = {
        {"--sessions-per-address", "1000"}, {"--password-tries", "100:200:900"},
        {"--upload-limits", "64:256"},      {"--login-rate", "0"},
        {"--login-records", "0"},           {"--prelogin", "1000:20"},
        {"--web-requests", "1000:15"}};
    for (const auto &[option, value] : raised)
        args << QString::fromLatin1(option) << QString::fromLatin1(value);
    if (plainRelay())
        args << QStringLiteral("--plain-relay");
    args += m_extraArgs;
    m_process->start(serviceProgram(), args);
    if (!m_process->waitForStarted(10000)) {
        m_output += QStringLiteral("[fixture] cannot start %1\n").arg(serviceProgram());
        return false;
    }

    // Only this room's line counts; it carries the control, voice and web values.
    static const QRegularExpression roomLine(QStringLiteral("^room (\\d+) control (\\d+) voice (\\d+) web (\\S+)$"));
    QByteArray pending;
    bool ready = false;
    bool found = false;
    QDeadlineTimer deadline(kStartTimeoutMs);
    // Polls every 50 ms; `pending` holds a partial line until its newline arrives, while m_output
    // gets every byte.
    while (!ready && !deadline.hasExpired() && m_process->state() != QProcess::NotRunning) {
        m_process->waitForReadyRead(50);
        const QByteArray chunk = m_process->readAll();
        m_output += QString::fromUtf8(chunk);
        pending += chunk;
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            const auto m = roomLine.match(line);
            if (m.hasMatch() && m.captured(1).toInt() == m_room) {
                m_controlPort = quint16(m.captured(2).toUInt());
                m_voicePort = quint16(m.captured(3).toUInt());
                m_webBase = m.captured(4);
                static const QRegularExpression portOf(QStringLiteral(":(\\d+)/"));
                m_webPort = quint16(portOf.match(m_webBase).captured(1).toUInt());
                found = true;
            } else if (line == QLatin1String("ready")) {
                ready = true;
            }
        }
    }
    if (!ready || !found) {
        m_output += QStringLiteral("[fixture] the service did not become ready\n");
        // Killed at once, not terminated.
        kill();
        return false;
    }
    // Keep collecting what it prints while the test runs.
    QObject::connect(m_process.get(), &QProcess::readyRead, m_process.get(),
                     [this] { m_output += QString::fromUtf8(m_process->readAll()); });
    return true;
}

void ServiceFixture::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // terminate first, a kill only if it has not ended after 10 s.
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // What it printed last is kept after the process is gone.
    m_output += QString::fromUtf8(m_process->readAll());
    m_process.reset();
}

void ServiceFixture::kill()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_output += QString::fromUtf8(m_process->readAll());
    m_process.reset();
}

bool ServiceFixture::running() const
{
    return m_process && m_process->state() == QProcess::Running;
}

bool ServiceFixture::restart()
{
    // Saved before stop(), which leaves the process gone.
    const quint16 control = m_controlPort;
    const quint16 web = m_webPort;
    stop();
    // The old ports are normally free again at once; if another program took one in the
    // meantime, wait a little and finally fall back to fresh ports.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (launch(control, web))
            return true;
        QThread::msleep(200);
    }
    // Fresh ports after about 2 s of tries; roomAddress() then carries the new control port.
    return launch(0, 0);
}

QString ServiceFixture::output() const
{
    // Bytes not yet delivered by readyRead are added before returning.
    if (m_process)
        m_output += QString::fromUtf8(m_process->readAll());
    return m_output;
}

qint64 ServiceFixture::processId() const
{
    // Nonzero only in the Running state.
    return m_process && m_process->state() == QProcess::Running ? m_process->processId() : 0;
}

} // namespace tarnelo::test
