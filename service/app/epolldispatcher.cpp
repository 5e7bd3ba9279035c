/*
 * Replaces Qt's event dispatcher with one epoll instance. Socket notifiers are grouped per
 * descriptor in m_sockets and mirrored into the kernel's interest set by update(). Timers live in
 * m_timers and are ordered by due time in m_due. An eventfd lets wakeUp() end a wait from another
 * thread. Each processEvents() call delivers posted events, waits at most until the earliest
 * timer, sends SockAct events to the notifiers gathered in m_ready, and then fires due timers.
 */
#include "epolldispatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tarnelo::service {

namespace {

// Milliseconds on the steady clock, so due times do not jump when the wall clock is set; the
// values are only compared with each other.
qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

EpollDispatcher::EpollDispatcher(QObject *parent) : QAbstractEventDispatcher(parent)
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    // The eventfd is nonblocking, so wakeUp() never stalls on a full counter and reading it in
    // processEvents() never blocks.
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_epoll < 0 || m_wake < 0)
        qFatal("tarnelo-service: cannot create the event loop's epoll or eventfd descriptor");
    // The eventfd stays in the interest set for the dispatcher's whole life; processEvents() tells
    // it apart by the descriptor number in data.fd.
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = m_wake;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev);
}

EpollDispatcher::~EpollDispatcher()
{
    ::close(m_wake);
    ::close(m_epoll);
}

// Folds one descriptor's three notifier slots into an epoll mask and issues only the call needed
// to move from watch.events to it: ADD from nothing, DEL to nothing, MOD otherwise, and no call
// when the mask is unchanged. For example, a read-only descriptor has EPOLLIN, and adding a write
// notifier gives EPOLLIN|EPOLLOUT through one MOD.
void EpollDispatcher::update(int fd, Watch &watch)
{
    unsigned events = 0;
    if (watch.read)
        events |= EPOLLIN;
    if (watch.write)
        events |= EPOLLOUT;
    if (watch.exception)
        events |= EPOLLPRI;
    if (events == watch.events)
        return;
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    int op = EPOLL_CTL_MOD;
    if (!watch.events)
        op = EPOLL_CTL_ADD;
    else if (!events)
        op = EPOLL_CTL_DEL;
    // A descriptor closed and opened again under the same number while a notifier of
    // the old one was still registered: the kernel has forgotten the old one already.
    if (::epoll_ctl(m_epoll, op, fd, &ev) != 0) {
        // EEXIST on ADD or ENOENT on MOD means the kernel's view differs from watch.events, so the
        // other operation is tried in its place.
        if (op == EPOLL_CTL_ADD && errno == EEXIST)
            ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &ev);
        else if (op == EPOLL_CTL_MOD && errno == ENOENT)
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev);
    }
    watch.events = events;
}

void EpollDispatcher::registerSocketNotifier(QSocketNotifier *notifier)
{
    const int fd = int(notifier->socket());
    // operator[] creates an empty Watch with events 0 for a new descriptor, so its first notifier
    // leads to an ADD.
    Watch &watch = m_sockets[fd];
    QSocketNotifier **slot = notifier->type() == QSocketNotifier::Read    ? &watch.read
                             : notifier->type() == QSocketNotifier::Write ? &watch.write
                                                                          : &watch.exception;
    if (*slot && *slot != notifier) {
        // The old one belongs to a descriptor closed under it: the new one is asked of
        // the kernel afresh.
        qWarning("tarnelo-service: a second socket notifier of the same kind for descriptor %d", fd);
        // Clearing the recorded mask makes update() issue an ADD, which the EEXIST retry turns
        // into a MOD if the kernel still has the descriptor.
        watch.events = 0;
    }
    *slot = notifier;
    update(fd, watch);
}

void EpollDispatcher::unregisterSocketNotifier(QSocketNotifier *notifier)
{
    // A notifier that became ready in this turn and is unregistered by a handler is nulled in
    // m_ready, so the delivery loop skips it.
    std::replace(m_ready.begin(), m_ready.end(), notifier, static_cast<QSocketNotifier *>(nullptr));
    const int fd = int(notifier->socket());
    const auto it = m_sockets.find(fd);
    if (it == m_sockets.end())
        return;
    Watch &watch = it->second;
    for (QSocketNotifier **slot : {&watch.read, &watch.write, &watch.exception})
        if (*slot == notifier)
            *slot = nullptr;
    update(fd, watch);
    // update() has already removed the descriptor from epoll because its mask became 0, so
    // watchedDescriptors() counts only descriptors the kernel watches.
    if (!watch.read && !watch.write && !watch.exception)
        m_sockets.erase(it);
}

void EpollDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object)
{
    Timer t;
    // A negative interval becomes 0; such a timer is due at once and fires on every turn.
    t.intervalMs = std::max<qint64>(0, interval);
    t.type = timerType;
    t.object = object;
    t.dueMs = monotonicMs() + t.intervalMs;
    m_timers[timerId] = t;
    // Keyed by (due, id), so begin() is the earliest timer and equal due times stay distinct; any
    // change to dueMs must erase and reinsert this pair.
    m_due.emplace(t.dueMs, timerId);
}

void EpollDispatcher::removeTimer(std::map<int, Timer>::iterator it)
{
    m_due.erase({it->second.dueMs, it->first});
    m_timers.erase(it);
}

bool EpollDispatcher::unregisterTimer(int timerId)
{
    const auto it = m_timers.find(timerId);
    if (it == m_timers.end())
        return false;
    removeTimer(it);
    return true;
}

bool EpollDispatcher::unregisterTimers(QObject *object)
{
    bool any = false;
    // next is taken first because removeTimer() invalidates it.
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        auto next = std::next(it);
        if (it->second.object == object) {
            removeTimer(it);
            any = true;
        }
        it = next;
    }
    return any;
}

QList<QAbstractEventDispatcher::TimerInfo> EpollDispatcher::registeredTimers(QObject *object) const
{
    QList<TimerInfo> list;
    for (const auto &[id, t] : m_timers)
        if (t.object == object)
            list.append(TimerInfo(id, int(t.intervalMs), t.type));
    return list;
}

int EpollDispatcher::remainingTime(int timerId)
{
    const auto it = m_timers.find(timerId);
    if (it == m_timers.end())
        return -1;
    // Overdue but unfired timers report 0; an unknown id reports -1.
    return int(std::max<qint64>(0, it->second.dueMs - monotonicMs()));
}

void EpollDispatcher::wakeUp()
{
    // Coalesces wakeups: only the first caller after the last drain writes, and processEvents()
    // clears the flag when it reads the counter.
    if (m_woken.exchange(true))
        return; // already on its way
    const quint64 one = 1;
    [[maybe_unused]] const auto n = ::write(m_wake, &one, sizeof one);
}

void EpollDispatcher::interrupt()
{
    m_interrupted.store(true);
    wakeUp();
}

qint64 EpollDispatcher::waitMs() const
{
    // -1 makes epoll_wait block without limit; an overdue timer gives 0, a plain poll.
    if (m_due.empty())
        return -1;
    return std::max<qint64>(0, m_due.begin()->first - monotonicMs());
}

int EpollDispatcher::fireTimers()
{
    const qint64 now = monotonicMs();
    // The timers due now, taken before any of them runs: one that is started again by
    // its own handler (or has no interval) waits for the next turn.
    std::vector<int> due;
    // The ids are copied first because a handler can register, restart or remove timers and so
    // change m_due.
    for (auto it = m_due.begin(); it != m_due.end() && it->first <= now; ++it)
        due.push_back(it->second);
    int fired = 0;
    for (const int id : due) {
        const auto it = m_timers.find(id);
        // Skipped if an earlier handler removed it, if an outer loop is still delivering it, or if
        // it was restarted with a later due time.
        if (it == m_timers.end() || it->second.firing || it->second.dueMs > now)
            continue;
        Timer &t = it->second;
        // Rescheduled before delivery. For example, a 100 ms timer due at 1000 and reached at 1250
        // fires once and is next due at 1350.
        m_due.erase({t.dueMs, id});
        // The next time counts from now: a loop that was held up does not fire a burst to
        // catch up.
        t.dueMs = now + t.intervalMs;
        m_due.emplace(t.dueMs, id);
        // Keeps a nested processEvents() inside the handler from delivering this timer again.
        t.firing = true;
        QObject *object = t.object;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
        ++fired;
        // The handler may have stopped it (the entry is gone then).
        const auto after = m_timers.find(id);
        if (after != m_timers.end())
            after->second.firing = false;
    }
    return fired;
}

bool EpollDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    // An interrupt() made before this point still ends the wait through the eventfd.
    m_interrupted.store(false);
    emit awake();
    QCoreApplication::sendPostedEvents();

    // A posted-event handler that calls interrupt() sets the flag here, so this turn polls without
    // blocking.
    const bool mayWait = (flags & QEventLoop::WaitForMoreEvents) && !m_interrupted.load();
    int timeout = 0;
    if (mayWait) {
        const qint64 ms = (flags & QEventLoop::X11ExcludeTimers) ? -1 : waitMs();
        // The cap of 2^30 ms keeps the int timeout from overflowing; a timer 5000 ms away gives
        // 5000, and no timer gives -1.
        timeout = ms < 0 ? -1 : int(std::min<qint64>(ms, 1 << 30));
    }
    if (timeout != 0)
        emit aboutToBlock();

    // Descriptors beyond 256 stay ready in the level-triggered set and are reported on the next
    // call.
    constexpr int kBatch = 256;
    epoll_event events[kBatch];
    int n = ::epoll_wait(m_epoll, events, kBatch, timeout);
    if (timeout != 0)
        emit awake();
    if (n < 0)
        n = 0; // EINTR: a signal; its handler wrote to a pipe the loop watches

    bool any = false;
    m_ready.clear();
    for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == m_wake) {
            quint64 count;
            // The read resets the counter so the eventfd stops being readable; m_woken is cleared
            // only after it, so later wakeUp() calls write again.
            [[maybe_unused]] const auto r = ::read(m_wake, &count, sizeof count);
            m_woken.store(false);
            any = true;
            continue;
        }
        // The events are left unread; level-triggered epoll reports them again on a later turn.
        if (flags & QEventLoop::ExcludeSocketNotifiers)
            continue;
        const auto it = m_sockets.find(fd);
        if (it == m_sockets.end())
            continue;
        const unsigned e = events[i].events;
        const Watch &w = it->second;
        // A closed or failed connection wakes readers and writers alike, as poll() does.
        const bool broken = e & (EPOLLERR | EPOLLHUP);
        if (w.read && (e & EPOLLIN || broken))
            m_ready.push_back(w.read);
        if (w.write && (e & EPOLLOUT || broken))
            m_ready.push_back(w.write);
        if (w.exception && (e & EPOLLPRI))
            m_ready.push_back(w.exception);
    }
    // Indexing is used because unregisterSocketNotifier() called from a handler writes nulls into
    // m_ready during this loop.
    for (size_t i = 0; i < m_ready.size(); ++i) {
        QSocketNotifier *notifier = m_ready[i];
        if (!notifier)
            continue; // switched off or gone since
        // Nulled before sending, so each entry is delivered at most once.
        m_ready[i] = nullptr;
        QEvent event(QEvent::SockAct);
        QCoreApplication::sendEvent(notifier, &event);
        any = true;
    }
    m_ready.clear();

    if (!(flags & QEventLoop::X11ExcludeTimers) && fireTimers() > 0)
        any = true;
    return any;
}

} // namespace tarnelo::service
