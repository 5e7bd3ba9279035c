// bench_capacity: how many users one service holds, and how quickly it serves them.
//
// The real service (build/bin/tarnelo-service) is started as systemd starts it, with a
// soft limit of 1024 open files (and the unit's hard limit above it). Rooms of 100
// users are filled in stages (1,000, 5,000, 10,000 sessions); every user comes from an
// address of its own (127.x.y.z), logs in with the client's login line, sends a
// keep-alive every 3 s and waits for its answer; one user of each room sends a public
// line every second, which every member of the room receives. Per stage: sessions live,
// the service's processor use and memory, and the keep-alive and public-line delays
// (p50/p99, from sending to receiving). With --voice, one user of each room also holds
// the microphone and sends 16,000 bytes/s on the voice port, and every other member
// holds a receive connection.
//
// The users are not Qt sockets on an event loop (that would measure the load
// generator): plain non-blocking sockets on two epoll threads, lines split on bytes.
//
//   bench_capacity [--voice] [--stages 1000,5000,10000] [--seconds 15] [--service PATH]
#include <session/connectionform.h>
#include <session/machineid.h>
#include <session/wire.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace tarnelo;

constexpr int kUsersPerRoom = 100;
constexpr int kFirstRoom = 20000; // voice ports 22500.., below the ephemeral range
constexpr int kKeepAliveMs = 3000;
constexpr int kLineEveryMs = 1000;
constexpr int kVoiceBytesPerSecond = 16000;
constexpr int kVoiceChunkMs = 100;
constexpr int kThreads = 2;
constexpr int kLoginsInFlightPerThread = 64;

qint64 nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// 127.c.b.a for user g, never .0 or .255.
in_addr_t userAddress(int g)
{
    const int a = 1 + g % 250, b = 1 + (g / 250) % 250, c = 20 + g / 62500;
    return htonl((127u << 24) | (unsigned(c) << 16) | (unsigned(b) << 8) | unsigned(a));
}

QString userName(int g)
{
    return QStringLiteral("u%1").arg(g);
}

// The login line as the client writes it.
std::string loginLine(const QString &name, int room)
{
    // The machine field is the first 16 hex digits of the MD5 of the name, in upper case. Each
    // name therefore always gets the same machine field, and from it the same "UUID-" field and
    // digest.
    const QString machine = QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex().left(16).toUpper());
    // The fields go in the order the client writes them; the room is the room's number (kFirstRoom
    // plus its index), not the index.
    const QString line = wire::LineBuilder(QStringLiteral("*كسامموريونايككسبسمة*(2)"), wire::ent)
                             .add(name)
                             .add(machine)
                             .add(QString())
                             .add(QString::number(room))
                             .add(QString())
                             .add(TfrmSoc::versionHash())
                             .add(QStringLiteral("UUID-") + machine)
                             .add(QStringLiteral("1"))
                             .add(TfrmSoc::clientTag())
                             .add(QStringLiteral("3"))
                             .add(QStringLiteral("bench-host"))
                             .add(identifierDigest(machine))
                             .build();
    return wire::encodeLine(line).toStdString();
}

std::string keepAliveLine()
{
    return wire::encodeLine(TfrmSoc::keepAliveLine()).toStdString();
}

// A public line whose text carries the moment it was sent.
std::string publicLine(const QString &name, int room, qint64 sentUs)
{
    // The text field is "BNCH<microseconds>E". onLine finds "BNCH", and strtoll reads the digits
    // and stops at the 'E'. For example, a sentUs of 123456 is written as "BNCH123456E" and read
    // back as 123456.
    const QString body = wire::LineBuilder(QString(), wire::fi)
                             .add(name)
                             .add(QStringLiteral("#FF0000"))
                             .add(QStringLiteral("BNCH%1E").arg(sentUs))
                             .add(QStringLiteral("4"))
                             .add(QStringLiteral("0"))
                             .add(QStringLiteral("0"))
                             .fields();
    // The fields above are wrapped once more with the public-message tag and the room number.
    // Every member of the room receives this line, the sender included.
    return wire::encodeLine(
               wire::LineBuilder(QStringLiteral("**Msg(All)**"), wire::se).add(body).add(QString::number(room)).build())
        .toStdString();
}

std::string raiseHandLine(const QString &name, int room)
{
    return wire::encodeLine(
               wire::LineBuilder(QStringLiteral("**Ma(1)**"), wire::sfile).add(name).add(QString::number(room)).build())
        .toStdString();
}

// Delays are in milliseconds. voiceBytes counts every byte received on voice receive connections
// while measuring is on.
struct Samples {
    std::vector<double> keepAliveMs, lineMs;
    qint64 voiceBytes = 0;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// control is filled from the ports the service prints. A room that does not appear in that output
// keeps port 0, and its users' connections then fail.
struct Ports {
    std::vector<quint16> control; // by room index
    int voice(int roomIndex) const { return kFirstRoom + roomIndex + 2500; }
};

// A Kind occupies the low two bits of an epoll key, and the user's index occupies the bits above
// them.
enum Kind : unsigned { Control = 0, VoiceIn = 1, VoiceOut = 2 };

// A user's state moves Idle → Connecting → LoggingIn → Live, and fail() can make it Dead from any
// state. fd is the control connection; voiceIn and voiceOut are voice connections, and -1 means
// not open.
struct User {
    int g = 0;    // global index: address and name
    int room = 0; // room index
    bool sender = false;
    int fd = -1, voiceIn = -1, voiceOut = -1;
    enum State { Idle, Connecting, LoggingIn, Live, Dead } state = Idle;
    std::string in, out;
    // Each keep-alive answer is matched to the oldest unanswered keep-alive, which assumes the
    // service answers them in order.
    std::deque<qint64> keepAlives; // when each unanswered keep-alive was sent
    qint64 nextKeepAliveUs = 0, nextLineUs = 0, nextVoiceUs = 0, raisedAtUs = 0;
};

// Each Worker drives its users on one thread with one epoll set. The main thread hands users over
// through m_incoming and reads the results through measure()/take() and the atomic counters.
// Everything else (m_users, the sockets, m_inFlight) is touched only by the worker thread, or
// after join.
class Worker {
public:
    Worker(const Ports &ports, bool voice) : m_ports(ports), m_voice(voice)
    {
        // The epoll descriptor exists before the thread starts, so run() never waits on a closed
        // descriptor.
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        m_thread = std::thread([this] { run(); });
    }
    ~Worker()
    {
        // The thread notices m_stop within one 5 ms epoll_wait, and the sockets are closed only
        // after the thread has been joined.
        m_stop = true;
        m_thread.join();
        for (auto &u : m_users)
            for (int fd : {u->fd, u->voiceIn, u->voiceOut})
                if (fd >= 0)
                    ::close(fd);
        ::close(m_epoll);
    }
    // add() is called from the main thread. The user only queues here; the worker thread connects
    // it later in start().
    void add(int g, int room, bool sender)
    {
        auto u = std::make_unique<User>();
        u->g = g;
        u->room = room;
        u->sender = sender;
        std::lock_guard lock(m_mutex);
        m_incoming.push_back(std::move(u));
    }
    // Turning measuring on clears the previous stage's samples under the same lock that onLine and
    // the voice path hold while they record.
    void measure(bool on)
    {
        std::lock_guard lock(m_mutex);
        m_measuring = on;
        if (on)
            m_samples = Samples();
    }
    // take() returns a copy made under the lock, so the worker can keep recording.
    Samples take()
    {
        std::lock_guard lock(m_mutex);
        return m_samples;
    }
    int live() const { return m_live.load(); }
    int dead() const { return m_dead.load(); }

private:
    // The key packs the user's index with its connection kind; for example, index 5 with VoiceIn
    // gives (5 << 2) | 1 = 21. add picks EPOLL_CTL_ADD for a new descriptor and EPOLL_CTL_MOD to
    // change the events of one already watched.
    void watch(int fd, unsigned events, size_t index, Kind kind, bool add)
    {
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = (quint64(index) << 2) | kind;
        ::epoll_ctl(m_epoll, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &ev);
    }

    // connectFrom binds the socket to the user's own loopback address with port 0, so the kernel
    // picks the local port. A non-blocking connect normally returns EINPROGRESS, and its
    // completion arrives later as EPOLLOUT in onEvent.
    int connectFrom(const User &u, int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = userAddress(u.g);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
            ::close(fd);
            return -1;
        }
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(quint16(port));
        remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // The counters are corrected according to the state the user was in, so each user is counted
    // dead at most once and leaves the live or in-flight count exactly once.
    void fail(size_t i)
    {
        User &u = *m_users[i];
        if (u.state == User::Live)
            --m_live;
        if (u.state == User::LoggingIn || u.state == User::Connecting)
            --m_inFlight;
        if (u.state != User::Dead)
            ++m_dead;
        u.state = User::Dead;
        for (int *fd : {&u.fd, &u.voiceIn, &u.voiceOut})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

    // flush() sends until the kernel's buffer is full, and asks for EPOLLOUT only while bytes
    // remain, so a drained socket wakes the thread only for input. MSG_NOSIGNAL keeps a closed
    // peer from raising SIGPIPE.
    void flush(size_t i)
    {
        User &u = *m_users[i];
        while (!u.out.empty()) {
            const ssize_t n = ::send(u.fd, u.out.data(), u.out.size(), MSG_NOSIGNAL);
            if (n > 0) {
                u.out.erase(0, size_t(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            // A zero return or any error other than EAGAIN ends the user; the return skips the
            // watch below, because the descriptor is closed by then.
            return fail(i);
        }
        watch(u.fd, EPOLLIN | (u.out.empty() ? 0u : unsigned(EPOLLOUT)), i, Control, false);
    }

    // Writes to a user whose control connection is already closed are dropped.
    void write(size_t i, const std::string &bytes)
    {
        User &u = *m_users[i];
        if (u.fd < 0)
            return;
        u.out += bytes;
        flush(i);
    }

    // Random phases spread the load over time. Keep-alives start anywhere in the first 3 s, and
    // public lines anywhere in the first second (a third of the same range). Each worker seeds its
    // generator with 42, so runs repeat the same spread.
    void becameLive(size_t i, qint64 now)
    {
        User &u = *m_users[i];
        u.state = User::Live;
        --m_inFlight;
        ++m_live;
        std::uniform_int_distribution<qint64> phase(0, kKeepAliveMs * 1000);
        u.nextKeepAliveUs = now + phase(m_random);
        u.nextLineUs = now + phase(m_random) / 3;
        if (!m_voice)
            return;
        // With voice, the room's sender asks for the microphone, and every other member opens a
        // receive connection on its room's voice port.
        if (u.sender) {
            write(i, raiseHandLine(userName(u.g), kFirstRoom + u.room));
            u.raisedAtUs = now;
        } else {
            u.voiceIn = connectFrom(u, m_ports.voice(u.room));
            if (u.voiceIn >= 0)
                watch(u.voiceIn, EPOLLIN, i, VoiceIn, true);
        }
    }

    // While a user is logging in, only the line that contains the acceptance marker matters, and
    // every other line is ignored. rfind(prefix, 0) == 0 tests whether the text starts with the
    // prefix.
    void onLine(size_t i, const char *line, size_t size, qint64 now)
    {
        User &u = *m_users[i];
        const std::string_view text(line, size);
        if (u.state == User::LoggingIn) {
            if (text.find("*MrROpE3*") != std::string_view::npos)
                becameLive(i, now);
            return;
        }
        if (text.rfind("**ChAck**", 0) == 0) {
            if (!u.keepAlives.empty()) {
                if (m_measuring)
                    m_samples.keepAliveMs.push_back(double(now - u.keepAlives.front()) / 1000.0);
                u.keepAlives.pop_front();
            }
            return;
        }
        if (text.rfind("**Msg(All)**", 0) == 0) {
            const size_t at = text.find("BNCH");
            if (at == std::string_view::npos)
                return;
            // The timestamp may come from another worker's user, but nowUs() reads one steady
            // clock for the whole process, so the difference is a true delay.
            const qint64 sent = std::strtoll(line + at + 4, nullptr, 10);
            if (m_measuring)
                m_samples.lineMs.push_back(double(now - sent) / 1000.0);
        }
    }

    // readControl drains the socket until EAGAIN; a zero read means the service closed the
    // connection. Complete lines are then handled under m_mutex, because onLine records samples,
    // and a trailing partial line stays in u.in for the next read.
    void readControl(size_t i, qint64 now)
    {
        User &u = *m_users[i];
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::recv(u.fd, buffer, sizeof buffer, 0);
            if (n == 0)
                return fail(i);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                return fail(i);
            }
            u.in.append(buffer, size_t(n));
        }
        std::lock_guard lock(m_mutex);
        size_t start = 0;
        for (;;) {
            const size_t end = u.in.find("\r\n", start);
            if (end == std::string::npos)
                break;
            onLine(i, u.in.data() + start, end - start, now);
            // Handling a line can end the user (becameLive writes, and a failed write calls fail).
            // u.in must not be touched after that, so parsing stops here.
            if (u.state == User::Dead)
                return;
            start = end + 2;
        }
        u.in.erase(0, start);
    }

    // A key whose index lies past m_users, or one that belongs to a dead user, is ignored.
    void onEvent(quint64 key, unsigned events, qint64 now)
    {
        const size_t i = size_t(key >> 2);
        const Kind kind = Kind(key & 3);
        if (i >= m_users.size())
            return;
        User &u = *m_users[i];
        if (u.state == User::Dead)
            return;
        if (kind == VoiceIn) {
            char buffer[16384];
            ssize_t n;
            qint64 got = 0;
            // Voice data is only counted and thrown away. End of stream or a real error closes the
            // receive connection without ending the user.
            while ((n = ::recv(u.voiceIn, buffer, sizeof buffer, 0)) > 0)
                got += n;
            if (n == 0 || (n < 0 && errno != EAGAIN)) {
                ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, u.voiceIn, nullptr);
                ::close(u.voiceIn);
                u.voiceIn = -1;
            }
            std::lock_guard lock(m_mutex);
            if (m_measuring)
                m_samples.voiceBytes += got;
            return;
        }
        if (kind == VoiceOut) {
            // Only closes come here (it is watched for nothing else).
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, u.voiceOut, nullptr);
            ::close(u.voiceOut);
            u.voiceOut = -1;
            return;
        }
        // While connecting, EPOLLOUT means the connect has finished, and the login line goes out
        // at once. The flush inside write() then narrows the watch to EPOLLIN, plus EPOLLOUT if
        // bytes are still waiting.
        if (u.state == User::Connecting) {
            if (events & (EPOLLERR | EPOLLHUP))
                return fail(i);
            if (events & EPOLLOUT) {
                u.state = User::LoggingIn;
                write(i, loginLine(userName(u.g), kFirstRoom + u.room));
            }
            return;
        }
        if (events & EPOLLOUT)
            flush(i);
        if (u.state != User::Dead && (events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
            readControl(i, now);
    }

    // start() takes new users only while fewer than 64 are connecting or logging in. For example,
    // with 60 in flight it takes at most 4. The connects happen outside the lock, so add() on the
    // main thread never waits on a socket call.
    void start(qint64 now)
    {
        std::vector<std::unique_ptr<User>> incoming;
        {
            std::lock_guard lock(m_mutex);
            while (!m_incoming.empty() && m_inFlight + int(incoming.size()) < kLoginsInFlightPerThread) {
                incoming.push_back(std::move(m_incoming.front()));
                m_incoming.pop_front();
            }
        }
        for (auto &u : incoming) {
            const size_t i = m_users.size();
            m_users.push_back(std::move(u));
            User &user = *m_users[i];
            user.fd = connectFrom(user, m_ports.control[size_t(user.room)]);
            // A connect that fails at once counts as dead right away and never enters the
            // in-flight count.
            if (user.fd < 0) {
                user.state = User::Dead;
                ++m_dead;
                continue;
            }
            user.state = User::Connecting;
            ++m_inFlight;
            watch(user.fd, EPOLLOUT | EPOLLIN, i, Control, true);
        }
        (void)now;
    }

    // tick() runs about every 10 ms. The next keep-alive and the next line move on by a fixed
    // period, not from now, so the schedule does not drift; after a stall, the missed ones go out
    // over the next few ticks. A write can end the user, so the state is checked again after each
    // write.
    void tick(qint64 now)
    {
        for (size_t i = 0; i < m_users.size(); ++i) {
            User &u = *m_users[i];
            if (u.state != User::Live)
                continue;
            if (now >= u.nextKeepAliveUs) {
                u.nextKeepAliveUs += kKeepAliveMs * 1000;
                u.keepAlives.push_back(now);
                write(i, keepAliveLine());
                if (u.state != User::Live)
                    continue;
            }
            if (u.sender && now >= u.nextLineUs) {
                u.nextLineUs += kLineEveryMs * 1000;
                write(i, publicLine(userName(u.g), kFirstRoom + u.room, now));
                if (u.state != User::Live)
                    continue;
            }
            if (m_voice && u.sender) {
                // The send connection is opened once the microphone is ours (a second after asking).
                if (u.voiceOut < 0 && now - u.raisedAtUs > 1000000) {
                    u.voiceOut = connectFrom(u, m_ports.voice(u.room));
                    if (u.voiceOut >= 0)
                        watch(u.voiceOut, EPOLLRDHUP, i, VoiceOut, true);
                    u.nextVoiceUs = now;
                    u.raisedAtUs = now; // not again at once if it failed
                }
                if (u.voiceOut >= 0 && now >= u.nextVoiceUs) {
                    u.nextVoiceUs += kVoiceChunkMs * 1000;
                    // One chunk is 16000 × 100 / 1000 = 1600 bytes, sent every 100 ms. The result
                    // of send is ignored, so bytes the kernel does not take are lost rather than
                    // queued.
                    static const std::string chunk(kVoiceBytesPerSecond * kVoiceChunkMs / 1000, '\x10');
                    [[maybe_unused]] const ssize_t n = ::send(u.voiceOut, chunk.data(), chunk.size(), MSG_NOSIGNAL);
                }
            }
        }
    }

    // The 5 ms wait bounds both how late m_stop is seen and how late the 10 ms tick runs when no
    // events arrive.
    void run()
    {
        epoll_event events[512];
        qint64 lastTick = 0;
        while (!m_stop) {
            const int n = ::epoll_wait(m_epoll, events, 512, 5);
            const qint64 now = nowUs();
            for (int k = 0; k < n; ++k)
                onEvent(events[k].data.u64, events[k].events, now);
            if (now - lastTick >= 10000) {
                lastTick = now;
                start(now);
                tick(now);
            }
        }
    }

    // The workers keep a reference to main's Ports, so the workers must be destroyed first; main
    // clears them before ports goes out of scope.
    const Ports &m_ports;
    const bool m_voice;
    int m_epoll = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::deque<std::unique_ptr<User>> m_incoming;
    std::vector<std::unique_ptr<User>> m_users;
    // m_live and m_dead are atomic because the main thread polls them during the ramp; m_inFlight
    // is only ever used on the worker thread.
    std::atomic<int> m_live{0}, m_dead{0};
    int m_inFlight = 0;
    bool m_measuring = false;
    Samples m_samples;
    std::mt19937 m_random{42};
};

struct ProcessUse {
    double cpuSeconds = 0;
    double rssMb = 0;
};

// The fields of /proc/PID/stat are split after the last ')', so a process name that contains
// spaces or parentheses cannot shift them. List index 11 and 12 are then fields 14 and 15 (utime
// and stime, in clock ticks). VmRSS is given in kB.
ProcessUse useOf(qint64 pid)
{
    ProcessUse use;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray s = stat.readAll();
        const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
        use.cpuSeconds = (f.value(11).toDouble() + f.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                use.rssMb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return use;
}

// The machine's load (runnable tasks, one-minute average): other work on the machine
// takes the processor from the service and shows in the delays.
double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

// The generator's CPU time covers all of its threads, user and system time together.
double selfCpuSeconds()
{
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool voice = false;
    std::vector<int> stages{1000, 5000, 10000};
    int seconds = 15;
    QString service = QStringLiteral(TARNELO_BIN_DIR "/tarnelo-service");
    const QStringList args = app.arguments();
    // Any option the loop does not know prints the usage and exits with 2. Stage values that are
    // not numbers become 0.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--voice")) {
            voice = true;
        } else if (args[i] == QLatin1String("--stages") && i + 1 < args.size()) {
            stages.clear();
            for (const QString &s : args[++i].split(QLatin1Char(',')))
                stages.push_back(s.toInt());
        } else if (args[i] == QLatin1String("--seconds") && i + 1 < args.size()) {
            seconds = args[++i].toInt();
        } else if (args[i] == QLatin1String("--service") && i + 1 < args.size()) {
            service = args[++i];
        } else {
            std::fprintf(stderr, "usage: bench_capacity [--voice] [--stages 1000,5000,10000] [--seconds 15] "
                                 "[--service PATH]\n");
            return 2;
        }
    }
    // The rooms are made for the largest stage, rounding up: 10000 users need 100 rooms, and 1050
    // would need 11.
    const int most = *std::max_element(stages.begin(), stages.end());
    const int rooms = (most + kUsersPerRoom - 1) / kUsersPerRoom;

    // The users' own descriptors: one per user, two with voice.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    // For example, 10000 users with voice need 10000 × 2 + 256 = 20256 descriptors. The soft limit
    // is raised to the hard limit, and the run stops if that is still too low.
    const rlim_t wanted = rlim_t(most) * (voice ? 2 : 1) + 256;
    files.rlim_cur = files.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur < wanted) {
        std::fprintf(stderr, "bench_capacity: cannot open %d files (%s)\n", int(files.rlim_cur), std::strerror(errno));
        return 1;
    }

    const rlim_t hardLimit = files.rlim_max;
    // run executes the service's admin command line on the benchmark's database and succeeds only
    // on a normal exit with code 0.
    auto run = [&service](const QStringList &args) {
        QProcess admin;
        admin.setProcessChannelMode(QProcess::MergedChannels);
        admin.start(service, args);
        return admin.waitForFinished(30000) && admin.exitStatus() == QProcess::NormalExit && admin.exitCode() == 0;
    };

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("capacity.db"));
    // Rooms of 100 guests whose turn at the microphone does not run out during a stage.
    for (int r = 0; r < rooms; ++r) {
        const QString number = QString::number(kFirstRoom + r);
        if (!run({"--db", db, "room", "add", number, "--capacity", "110"}) ||
            !run({"--db", db, "room", "set", number, "24", "3600"})) {
            std::fprintf(stderr, "bench_capacity: cannot add room %s\n", qPrintable(number));
            return 1;
        }
    }

    QProcess process;
    process.setStandardErrorFile(dir.filePath(QStringLiteral("service.log")));
    // As systemd starts it: a soft limit of 1024 open files under the unit's LimitNOFILE
    // (65536), or under this machine's hard limit when that is lower.
    process.setChildProcessModifier([hardLimit] {
        rlimit limit{1024, std::min<rlim_t>(65536, hardLimit)};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    // No --room arguments are given, so the service opens the rooms stored in the database. Its
    // standard output is read until the "ready" line, and waiting up to 30 s without any new
    // output counts as a failed start.
    process.start(service, {"--db", db, "--listen", "127.0.0.1", "--web-port", "0"});
    QByteArray out;
    while (!out.contains("ready\n")) {
        if (!process.waitForReadyRead(30000)) {
            std::fprintf(stderr, "bench_capacity: the service did not start: %s\n", out.constData());
            return 1;
        }
        out += process.readAllStandardOutput();
    }
    Ports ports;
    ports.control.resize(size_t(rooms));
    // Each printed room line gives its room number and control port, and the number minus
    // kFirstRoom is the room's index.
    const QRegularExpression re(QStringLiteral("room (\\d+) control (\\d+) "));
    for (auto it = re.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const auto m = it.next();
        const int r = m.captured(1).toInt() - kFirstRoom;
        if (r >= 0 && r < rooms)
            ports.control[size_t(r)] = quint16(m.captured(2).toUInt());
    }
    const qint64 pid = process.processId();
    // The baseline RSS is taken shortly after the service is ready and before any user connects.
    sleepMs(500);
    const double baseRssMb = useOf(pid).rssMb;
    std::printf("bench_capacity%s: %d rooms of %d; service started with a soft limit of 1024 open files (hard "
                "limit %llu); service RSS before users %.1f MB\n",
                voice ? " --voice" : "", rooms, kUsersPerRoom,
                static_cast<unsigned long long>(std::min<rlim_t>(65536, hardLimit)), baseRssMb);
    std::printf("(delays in ms; KB/session: service RSS above its RSS before users, per live session; load: the "
                "machine's one-minute load average, 2 cores)\n");
    std::printf("%8s %8s %6s %9s %8s %10s %9s %9s %9s %9s %8s %5s%s\n", "sessions", "live", "failed", "svc CPU%",
                "RSS MB", "KB/session", "ka p50", "ka p99", "line p50", "line p99", "gen CPU%", "load",
                voice ? "  voice kB/s per listener" : "");
    std::fflush(stdout);

    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.push_back(std::make_unique<Worker>(ports, voice));
    auto live = [&] {
        int n = 0;
        for (auto &w : workers)
            n += w->live();
        return n;
    };
    auto dead = [&] {
        int n = 0;
        for (auto &w : workers)
            n += w->dead();
        return n;
    };

    // added carries over between stages, so each stage adds only the users beyond the previous
    // target. With stages 1000,5000, the second stage adds users 1000..4999; a stage smaller than
    // the one before it adds none.
    int added = 0;
    for (const int target : stages) {
        // Room by room: each room's users on one thread, its first user the sender.
        for (; added < target; ++added) {
            const int room = added / kUsersPerRoom;
            // Whole rooms go to a single worker in turn (room 0 to the first, room 1 to the
            // second, and so on), and user g is its room's sender when g % 100 == 0.
            workers[size_t(room % kThreads)]->add(added, room, added % kUsersPerRoom == 0);
        }
        const auto rampStart = std::chrono::steady_clock::now();
        // The ramp ends when every added user is live or dead, or after three minutes.
        while (live() + dead() < target && std::chrono::steady_clock::now() - rampStart < std::chrono::minutes(3))
            sleepMs(200);
        sleepMs(3000); // joins announced, first keep-alives and voice connections settled
        for (auto &w : workers)
            w->measure(true);
        // CPU% is the CPU time used over the stage divided by its wall time. It can pass 100 when
        // the service uses more than one core.
        const ProcessUse before = useOf(pid);
        const double genBefore = selfCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        sleepMs(seconds * 1000);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const ProcessUse after = useOf(pid);
        const double genCpu = selfCpuSeconds() - genBefore;
        Samples all;
        for (auto &w : workers) {
            w->measure(false);
            Samples s = w->take();
            all.keepAliveMs.insert(all.keepAliveMs.end(), s.keepAliveMs.begin(), s.keepAliveMs.end());
            all.lineMs.insert(all.lineMs.end(), s.lineMs.begin(), s.lineMs.end());
            all.voiceBytes += s.voiceBytes;
        }
        const int sessions = live();
        // One sender per full room is left out; for example, 10000 live sessions give 9900
        // listeners.
        const int listeners = sessions - sessions / kUsersPerRoom;
        // KB/session is the RSS rise over the baseline per live session. For example, a rise of
        // 200 MB over 10000 sessions prints 20.5.
        std::printf("%8d %8d %6d %9.1f %8.1f %10.1f %9.1f %9.1f %9.1f %9.1f %8.1f %5.1f", target, sessions, dead(),
                    100.0 * (after.cpuSeconds - before.cpuSeconds) / wall, after.rssMb,
                    sessions ? (after.rssMb - baseRssMb) * 1024.0 / sessions : 0.0, percentile(all.keepAliveMs, 0.5),
                    percentile(all.keepAliveMs, 0.99), percentile(all.lineMs, 0.5), percentile(all.lineMs, 0.99),
                    100.0 * genCpu / wall, loadAverage());
        if (voice)
            std::printf("  %.1f", listeners ? double(all.voiceBytes) / 1000.0 / wall / listeners : 0.0);
        std::printf("\n");
        std::fflush(stdout);
    }
    // Clearing the workers joins their threads and closes every user socket before the service is
    // asked to stop.
    workers.clear();
    process.terminate();
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished(5000);
    QFile log(dir.filePath(QStringLiteral("service.log")));
    if (log.open(QIODevice::ReadOnly)) {
        const QByteArray text = log.readAll();
        // The log is the service's standard error, and only its first 1500 bytes are printed.
        std::printf("service log (%lld lines); first lines:\n", qlonglong(text.count('\n')));
        std::printf("%s\n", text.left(1500).constData());
    }
    return 0;
}
