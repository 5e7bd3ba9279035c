// The user list must keep up with big rooms: ordering by microphone place after every
// queue change, and filling the list from the entry page of a room of thousands.
#include "room/maskedaddress.h"
#include "room/userlistmodel.h"
#include "room/userlistview.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

using namespace tarnelo::room;

namespace {

UserRecord pageRecord(int i)
{
    UserRecord r;
    r[UserColumn::Nickname] = QStringLiteral("زائر_%1").arg(i);
    r[UserColumn::IpAddress] = maskedAddress(
        QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256), QStringLiteral("57"));
    r[UserColumn::Hdd] = QStringLiteral("HD%1").arg(i * 7919);
    r[UserColumn::Icon] = QString::number(i % 54);
    r[UserColumn::ImageUrl] = QString();
    r[UserColumn::TxState] = QStringLiteral("hello");
    r[UserColumn::IcState] = QString::number(i % 7);
    r[UserColumn::ClrType] = QString::number(i % 8);
    r[UserColumn::Type] = QString::number(i % 9);
    r[UserColumn::Sla7yat] = QStringLiteral("000000000000000");
    r[UserColumn::Mic] = QStringLiteral("0");
    for (UserColumn c : {UserColumn::Cam, UserColumn::Mute, UserColumn::MuteTx, UserColumn::MutePr, UserColumn::MuteAu,
                         UserColumn::MuteCa})
        r[c] = QStringLiteral("0");
    r[UserColumn::IdContry] = QStringLiteral("57");
    r[UserColumn::ArContry] = QStringLiteral("مصر");
    r[UserColumn::EnContry] = QStringLiteral("Egypt");
    return r;
}

// A room of `rows` users, `queued` of them queued (a holder and places 2…) at random rows.
void fillRoom(UserListModel &m, int rows, int queued, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<int> places(static_cast<size_t>(rows), 0);
    for (int k = 0; k < queued; ++k)
        places[static_cast<size_t>(k)] = k + 1;
    std::shuffle(places.begin(), places.end(), rng);
    for (int i = 0; i < rows; ++i) {
        UserRecord r = pageRecord(i);
        r[UserColumn::Mic] = QString::number(places[static_cast<size_t>(i)]);
        m.addRow(std::move(r));
    }
}

void BM_SortNum(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    const int queued = static_cast<int>(state.range(1));
    unsigned seed = 1;
    auto m = std::make_unique<UserListModel>();
    for (auto _ : state) {
        state.PauseTiming();
        m = std::make_unique<UserListModel>();
        fillRoom(*m, rows, queued, seed++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(m->SortNum());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SortNum)
    ->Args({5000, 0})
    ->Args({5000, 10})
    ->Args({5000, 200})
    ->Args({5000, 5000})
    ->Unit(benchmark::kMicrosecond);

// The ordering run on a list that is already in order: what every microphone message
// costs when nothing moves.
void BM_SortNumInOrder(benchmark::State &state)
{
    UserListModel m;
    fillRoom(m, static_cast<int>(state.range(0)), 20, 3);
    m.SortNum();
    for (auto _ : state)
        benchmark::DoNotOptimize(m.SortNum());
}
BENCHMARK(BM_SortNumInOrder)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The microphone passes to the next in line: every place moves up one, then the order.
void BM_QueueMovesUp(benchmark::State &state)
{
    UserListModel m;
    fillRoom(m, 5000, 50, 4);
    m.SortNum();
    for (auto _ : state) {
        for (int r = 0; r < m.count(); ++r) {
            const int p = m.text(r, UserColumn::Mic).toInt();
            m.setText(r, UserColumn::Mic, QString::number(p == 1 ? 50 : (p > 1 ? p - 1 : 0)));
        }
        benchmark::DoNotOptimize(m.SortNum());
    }
}
BENCHMARK(BM_QueueMovesUp)->Unit(benchmark::kMicrosecond);

// Room entry: 5,000 page records into the model (masked addresses computed), then ordered.
void BM_FillModel(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    std::vector<UserRecord> records;
    for (int i = 0; i < rows; ++i)
        records.push_back(pageRecord(i));
    for (auto _ : state) {
        UserListModel m;
        for (const UserRecord &r : records)
            m.addRow(r);
        m.SortNum();
        benchmark::DoNotOptimize(m.findRow(QStringLiteral("زائر_1")));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_FillModel)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same into the list the room window shows, including its first paint.
void BM_FillShownList(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    std::vector<UserRecord> records;
    for (int i = 0; i < rows; ++i)
        records.push_back(pageRecord(i));
    UserListView view;
    view.resize(300, 600);
    view.show();
    for (auto _ : state) {
        view.users()->clear();
        for (const UserRecord &r : records)
            view.users()->addRow(r);
        view.users()->SortNum();
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_FillShownList)->Arg(5000)->Unit(benchmark::kMillisecond);

// Presence handlers look a nickname up on every line.
void BM_FindRow(benchmark::State &state)
{
    UserListModel m;
    fillRoom(m, 5000, 0, 5);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(m.findRow(QStringLiteral("زائر_%1").arg(i++ % 5000)));
}
BENCHMARK(BM_FindRow);

// A leave followed by a lookup: the index is rebuilt once after the removal.
void BM_LeaveThenLookup(benchmark::State &state)
{
    UserListModel m;
    fillRoom(m, 5000, 0, 6);
    int i = 0;
    for (auto _ : state) {
        m.removeRowAt(2500);
        m.addRow(pageRecord(5000 + i++));
        benchmark::DoNotOptimize(m.findRow(QStringLiteral("زائر_7")));
    }
}
BENCHMARK(BM_LeaveThenLookup)->Unit(benchmark::kMicrosecond);

} // namespace
