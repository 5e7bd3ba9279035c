#pragma once
// A tarnelo-service program of one's choice for the load benchmarks: its own temporary
// database, one room on a free control port, pages on a free web port, all on
// 127.0.0.1, and only the arguments the benchmark gives (so that an older build of
// the service, which knows fewer options, can be measured the same way).
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/prctl.h>

namespace tarnelo::bench {

class BenchService {
public:
    ~BenchService()
    {
        if (m_process) {
            m_process->terminate();
            if (!m_process->waitForFinished(5000))
                m_process->kill();
            m_process->waitForFinished(2000);
        }
    }

    // Runs the admin command line of `program` on the database (before or while it runs).
    bool admin(const QStringList &args)
    {
        QProcess cli;
        cli.start(m_program, QStringList{QStringLiteral("--db"), dbPath()} + args);
        return cli.waitForFinished(30000) && cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0;
    }

    bool start(const QString &program, const QStringList &extraArgs, QString *output)
    {
        m_program = program;
        for (int attempt = 0; attempt < 6; ++attempt) {
            m_room = 20000 + int(QRandomGenerator::global()->bounded(10000));
            m_process = std::make_unique<QProcess>();
            m_process->setProcessChannelMode(QProcess::MergedChannels);
            m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
            m_process->start(program,
                             QStringList{QStringLiteral("--db"), dbPath(), QStringLiteral("--listen"),
                                         QStringLiteral("127.0.0.1"), QStringLiteral("--web-port"), QStringLiteral("0"),
                                         QStringLiteral("--room"), QStringLiteral("%1:0").arg(m_room)} +
                                 extraArgs);
            static const QRegularExpression roomLine(
                QStringLiteral("^room (\\d+) control (\\d+) voice (\\d+) web http://[^:]+:(\\d+)/"));
            QDeadlineTimer deadline(20000);
            QByteArray all;
            bool ready = false;
            while (!ready && !deadline.hasExpired() && m_process->state() != QProcess::NotRunning) {
                m_process->waitForReadyRead(50);
                all += m_process->readAll();
                for (const QByteArray &l : all.split('\n')) {
                    const auto m = roomLine.match(QString::fromUtf8(l.trimmed()));
                    if (m.hasMatch()) {
                        m_control = quint16(m.captured(2).toUInt());
                        m_web = quint16(m.captured(4).toUInt());
                    }
                    ready = ready || l.trimmed() == "ready";
                }
            }
            if (output)
                *output = QString::fromUtf8(all);
            if (ready && m_control)
                return true;
            m_process->kill();
            m_process->waitForFinished();
            QFile::remove(dbPath());
        }
        return false;
    }

    QString dbPath() const { return m_dir.filePath(QStringLiteral("service.db")); }
    int room() const { return m_room; }
    QString roomText() const { return QString::number(m_room); }
    quint16 controlPort() const { return m_control; }
    quint16 webPort() const { return m_web; }
    qint64 processId() const { return m_process ? m_process->processId() : 0; }
    // What it printed since the last call.
    QString output() { return m_process ? QString::fromUtf8(m_process->readAll()) : QString(); }

    // "VmRSS" or "VmHWM" of the service, in MB.
    double memoryMb(const char *field = "VmRSS") const
    {
        QFile f(QStringLiteral("/proc/%1/status").arg(processId()));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
        return -1;
    }

private:
    QTemporaryDir m_dir;
    QString m_program;
    std::unique_ptr<QProcess> m_process;
    int m_room = 0;
    quint16 m_control = 0, m_web = 0;
};

// A load benchmark's command line: "--service PROGRAM" names the service to measure,
// everything after "--" goes to it, and the benchmark's own "--NAME VALUE" options go
// to `own` (which says whether it took the value).
inline void readCommandLine(const QStringList &args, QString &program, QStringList &serviceArgs,
                            const std::function<bool(const QString &option, const QString &value)> &own)
{
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--")) {
            serviceArgs = args.mid(i + 1);
            return;
        }
        if (i + 1 >= args.size())
            continue;
        if (args[i] == QLatin1String("--service"))
            program = args[++i];
        else if (own(args[i], args[i + 1]))
            ++i;
    }
}

} // namespace tarnelo::bench
