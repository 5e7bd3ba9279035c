#pragma once
// The service's event loop: epoll instead of GLib's or Qt's poll()-based loop. Those two
// hand the kernel the whole list of descriptors on every turn of the loop and walk
// lists of every socket when a notifier is switched on or off (Qt's socket classes do
// that at every write), so the cost of each line grew with the number of users in the
// whole service. With epoll, a turn costs what is ready now, and switching a notifier
// is one epoll_ctl call; the users elsewhere cost nothing.
#include <QAbstractEventDispatcher>

#include <atomic>
#include <map>
#include <set>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace tarnelo::service {

class EpollDispatcher : public QAbstractEventDispatcher {
    Q_OBJECT
public:
    explicit EpollDispatcher(QObject *parent = nullptr);
    ~EpollDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;

    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;

    void wakeUp() override;
    void interrupt() override;

    // Socket notifiers registered now (for the tests: every one that is switched off
    // is gone from the kernel's list too).
    int watchedDescriptors() const { return int(m_sockets.size()); }

private:
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
        QSocketNotifier *exception = nullptr;
        unsigned events = 0; // what epoll is asked for now
    };
    struct Timer {
        qint64 intervalMs = 0;
        Qt::TimerType type = Qt::CoarseTimer;
        QObject *object = nullptr;
        qint64 dueMs = 0;
        bool firing = false; // its event is being delivered: not again from a nested loop
    };
    void update(int fd, Watch &watch);
    int fireTimers();      // how many fired
    qint64 waitMs() const; // until the next timer; -1: none
    void removeTimer(std::map<int, Timer>::iterator it);

    int m_epoll = -1;
    int m_wake = -1; // eventfd written by wakeUp() from any thread
    std::atomic<bool> m_woken{false};
    std::atomic<bool> m_interrupted{false};
    std::map<int, Watch> m_sockets;
    // Notifiers that became ready in this turn, delivered one by one; a notifier that
    // is switched off or deleted meanwhile is taken out (set to null) first.
    std::vector<QSocketNotifier *> m_ready;
    std::map<int, Timer> m_timers;
    std::set<std::pair<qint64, int>> m_due; // (due, timer id)
};

} // namespace tarnelo::service
