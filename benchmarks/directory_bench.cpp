// The room directory with a thousand rooms: reading the page, filling the column,
// searching, and drawing the visible tiles while scrolling.
#include "directory/directorywindow.h"
#include "directory/roomdirectory.h"
#include "directorypages.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <benchmark/benchmark.h>

using namespace tarnelo;

namespace {

// Room i gets ids 1000+i and 20000+i, names numbered i and i % 40. It gets "150" when i % 3 == 0,
// otherwise "50", and the last field is 2 + i % 10. For i = 7 that is 1007, 20007, 7, "50", "9".
QList<service::DirectoryRoom> manyRooms(int count)
{
    QList<service::DirectoryRoom> rooms;
    for (int i = 0; i < count; ++i)
        rooms.append({1000 + i, 20000 + i, QStringLiteral("غرفـة الأصدقاء %1").arg(i),
                      QStringLiteral("Friends room %1").arg(i), i % 40,
                      i % 3 ? QStringLiteral("50") : QStringLiteral("150"), QString::number(2 + i % 10)});
    return rooms;
}

QByteArray roomPage(int count)
{
    // Gives the page as UTF-8 bytes, the form pageLines takes.
    return service::directoryRoomsPage(manyRooms(count)).toUtf8();
}

directory::RoomDirectory::Options options()
{
    directory::RoomDirectory::Options o;
    o.directoryBase = QStringLiteral("http://127.0.0.1:1");
    return o;
}

void BM_ReadRoomPage(benchmark::State &state)
{
    const QByteArray page = roomPage(int(state.range(0)));
    for (auto _ : state) {
        int used = 0;
        // Counts the rows that parse, so the parsing result is used.
        for (const QString &line : directory::pageLines(page, "text/html"))
            used += directory::parseRoomRow(line).has_value();
        benchmark::DoNotOptimize(used);
    }
    // Items are rooms, so the rate reads as rooms per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadRoomPage)->Arg(1000);

void BM_RoomListReply(benchmark::State &state)
{
    // The page is split once, outside the loop, so only handleRoomPage is timed, on the same 1000
    // lines each iteration.
    const QStringList lines = directory::pageLines(roomPage(int(state.range(0))), "text/html");
    directory::RoomDirectory dir(options());
    dir.clickNetwork(QStringLiteral("1")); // a network is selected, as after the network list
    for (auto _ : state)
        dir.handleRoomPage(lines);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoomListReply)->Arg(1000);

void BM_NetworkClick(benchmark::State &state)
{
    directory::RoomDirectory dir(options());
    dir.clickNetwork(QStringLiteral("1"));
    dir.handleRoomPage(directory::pageLines(roomPage(1000), "text/html"));
    int i = 0;
    // Cycles through networks "2" to "11", the same range as the last field manyRooms gives each
    // room.
    for (auto _ : state)
        dir.clickNetwork(QString::number(2 + (i++ % 10)));
}
BENCHMARK(BM_NetworkClick);

void BM_Search(benchmark::State &state)
{
    directory::RoomDirectory dir(options());
    dir.clickNetwork(QStringLiteral("1"));
    dir.handleRoomPage(directory::pageLines(roomPage(1000), "text/html"));
    // The same query runs against the same 1000 rooms in every iteration.
    for (auto _ : state)
        dir.search(QStringLiteral("ةالأصدقاء 9"));
}
BENCHMARK(BM_Search);

// One scroll step of the room column with a thousand featured tiles, drawn offscreen.
void BM_ScrollRoomColumn(benchmark::State &state)
{
    directory::RoomDirectory dir(options());
    directory::Tfrmmain window(dir);
    dir.clickNetwork(QStringLiteral("1"));
    QList<service::DirectoryRoom> rooms = manyRooms(1000);
    // Every room gets "150" here, unlike the mix that manyRooms produces.
    for (auto &room : rooms)
        room.size = QStringLiteral("150");
    dir.handleRoomPage(directory::pageLines(service::directoryRoomsPage(rooms).toUtf8(), "text/html"));
    window.pnlLoading->hide();
    window.show();
    QScrollBar *bar = window.lvRooms->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        // Steps of 97 wrap at the bar's maximum; for a maximum of 500 the values run 0, 97, …,
        // 485, then 82. qMax(1, …) avoids a modulo by zero when the bar has no range.
        bar->setValue((step++ * 97) % qMax(1, bar->maximum()));
        // grab() paints the viewport into a pixmap, which makes each step draw its visible tiles.
        benchmark::DoNotOptimize(window.lvRooms->viewport()->grab());
    }
    // Reports how many rows the model holds, so the figure shows the size of the column that was
    // scrolled.
    state.counters["tiles"] = window.lvRooms->model()->rowCount();
}
BENCHMARK(BM_ScrollRoomColumn)->Unit(benchmark::kMicrosecond);

} // namespace
