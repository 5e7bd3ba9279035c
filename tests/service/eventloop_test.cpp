// The service's epoll event loop, on a thread of its own: socket notifiers (switched
// off, switched on again, deleted by another's handler in the same turn), timers
// (repeating, zero, killed from their own event, remaining time) and a wake-up from
// another thread while the loop waits with nothing to do.
#include "epolldispatcher.h"
#include "testenv.h"

#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace tarnelo::test {
namespace {

using service::EpollDispatcher;

// A thread whose loop is the service's, and a way to run code on it.
class LoopThread {
public:
    LoopThread()
    {
        m_thread.setEventDispatcher(new EpollDispatcher);
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
    }
    ~LoopThread()
    {
        run([this] { delete m_context; });
        m_thread.quit();
        m_thread.wait();
    }
    void run(const std::function<void()> &f) { QMetaObject::invokeMethod(m_context, f, Qt::BlockingQueuedConnection); }
    void post(const std::function<void()> &f) { QMetaObject::invokeMethod(m_context, f, Qt::QueuedConnection); }

private:
    QThread m_thread;
    QObject *m_context = nullptr;
};

struct SocketPair {
    int fd[2] = {-1, -1};
    SocketPair() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fd); }
    ~SocketPair()
    {
        ::close(fd[0]);
        ::close(fd[1]);
    }
    void poke() const { [[maybe_unused]] const auto n = ::write(fd[1], "x", 1); }
    void drain() const
    {
        char buffer[64];
        while (::read(fd[0], buffer, sizeof buffer) > 0) {
        }
    }
};

void settle()
{
    waitUntil([] { return false; }, 300);
}

TEST(EpollLoopTest, NotifiersFireWhenOnNotWhenOffAndNeverAfterBeingDeleted)
{
    LoopThread loop;
    SocketPair a, b, c;
    std::atomic<int> firedA{0}, firedB{0}, firedC{0};
    QSocketNotifier *na = nullptr, *nb = nullptr, *nc = nullptr;
    loop.run([&] {
        na = new QSocketNotifier(a.fd[0], QSocketNotifier::Read);
        nb = new QSocketNotifier(b.fd[0], QSocketNotifier::Read);
        nc = new QSocketNotifier(c.fd[0], QSocketNotifier::Read);
        // Whichever of a and b comes first deletes the other: both are ready in the same
        // turn, and the deleted one must not be delivered.
        QObject::connect(na, &QSocketNotifier::activated, [&] {
            ++firedA;
            a.drain();
            delete nb;
            nb = nullptr;
        });
        QObject::connect(nb, &QSocketNotifier::activated, [&] {
            ++firedB;
            b.drain();
            delete na;
            na = nullptr;
        });
        QObject::connect(nc, &QSocketNotifier::activated, [&] {
            ++firedC;
            c.drain();
        });
        nc->setEnabled(false);
    });
    a.poke();
    b.poke();
    c.poke();
    ASSERT_TRUE(waitUntil([&] { return firedA + firedB > 0; }));
    settle();
    EXPECT_EQ(firedA + firedB, 1);
    EXPECT_EQ(firedC, 0) << "a switched-off notifier fired";

    loop.run([&] { nc->setEnabled(true); });
    EXPECT_TRUE(waitUntil([&] { return firedC == 1; }));
    // Read empty again: level-triggered, nothing more until more comes.
    settle();
    EXPECT_EQ(firedC, 1);
    c.poke();
    EXPECT_TRUE(waitUntil([&] { return firedC == 2; }));
    loop.run([&] {
        delete na;
        delete nb;
        delete nc;
    });
}

TEST(EpollLoopTest, TimersRepeatStopAndFireOnceWhenKilledFromTheirOwnEvent)
{
    LoopThread loop;
    std::atomic<int> repeats{0}, zero{0}, once{0};
    std::atomic<int> remaining{-2};
    QTimer *repeating = nullptr, *longOne = nullptr;

    // A timer killed from its own event.
    class KillsItself : public QObject {
    public:
        explicit KillsItself(std::atomic<int> &count) : m_count(count) { startTimer(5); }

    protected:
        void timerEvent(QTimerEvent *event) override
        {
            ++m_count;
            killTimer(event->timerId());
        }

    private:
        std::atomic<int> &m_count;
    };
    KillsItself *killer = nullptr;

    loop.run([&] {
        repeating = new QTimer;
        repeating->setInterval(10);
        QObject::connect(repeating, &QTimer::timeout, [&] {
            if (++repeats == 5)
                repeating->stop();
        });
        repeating->start();
        QTimer::singleShot(0, [&] { ++zero; });
        longOne = new QTimer;
        longOne->start(10000);
        killer = new KillsItself(once);
    });
    EXPECT_TRUE(waitUntil([&] { return repeats == 5 && zero == 1 && once == 1; }))
        << repeats << " " << zero << " " << once;
    loop.run([&] { remaining = longOne->remainingTime(); });
    EXPECT_GT(remaining, 0);
    EXPECT_LE(remaining, 10000);
    settle();
    EXPECT_EQ(repeats, 5) << "a stopped timer fired";
    EXPECT_EQ(once, 1) << "a killed timer fired";
    EXPECT_EQ(zero, 1);
    loop.run([&] {
        delete repeating;
        delete longOne;
        delete killer;
    });
}

TEST(EpollLoopTest, AnIdleLoopWakesForWorkPostedFromAnotherThread)
{
    LoopThread loop;
    // No timer and no socket: the loop waits without a timeout until told.
    settle();
    std::atomic<bool> ran{false};
    loop.post([&] { ran = true; });
    EXPECT_TRUE(waitUntil([&] { return ran.load(); }));
}

} // namespace
} // namespace tarnelo::test
