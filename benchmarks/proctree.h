#pragma once
// The benchmarks' view of processes from /proc: this process and everything it started
// (the web engine's zygote and renderers included), their processor time and memory.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <unistd.h>

namespace tarnelo::bench {

struct Proc {
    int pid = 0, ppid = 0;
    bool renderer = false;
    double cpuSeconds = 0;
};

inline QList<Proc> processes()
{
    QList<Proc> list;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
        Proc p;
        p.pid = pid;
        p.ppid = f.value(1).toInt();
        p.cpuSeconds = (f.value(11).toDouble() + f.value(12).toDouble()) / tick;
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmd.open(QIODevice::ReadOnly))
            p.renderer = cmd.readAll().contains("--type=zygote"); // renderers are the zygote's children
        list << p;
    }
    // A renderer is forked from the zygote and keeps its command line: the zygote's
    // children are the renderers, the zygote itself is not one.
    QList<int> zygotes;
    for (const Proc &p : list)
        if (p.renderer)
            zygotes << p.pid;
    for (Proc &p : list)
        p.renderer = zygotes.contains(p.ppid);
    return list;
}

// This process and everything below it.
inline QList<Proc> tree()
{
    const QList<Proc> all = processes();
    QList<int> members{int(getpid())};
    for (int i = 0; i < members.size(); ++i)
        for (const Proc &p : all)
            if (p.ppid == members[i])
                members << p.pid;
    QList<Proc> out;
    for (const Proc &p : all)
        if (members.contains(p.pid))
            out << p;
    return out;
}

inline double pssMb(int pid)
{
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace tarnelo::bench
