// Hot paths of a login and of every received line: the dispatcher's token lookup and
// guard, and reading a big user list page into text.
#include "dispatch/dispatcher.h"
#include "dispatch/sessionreplies.h"
#include "session/pagetext.h"

#include "../tests/login/fakes.h"

#include <benchmark/benchmark.h>

using namespace tarnelo;

// Every catalogue token but the three excluded gets the same line of fields after the separator,
// plus one line without a separator and one with an unknown token, so each iteration runs the
// lookup and guard for known tokens and for both misses.
static void BM_DispatchLines(benchmark::State &state)
{
    test::RecordingContext ctx;
    Dispatcher dispatcher(ctx);
    plugSessionReplies(dispatcher);
    int handled = 0;
    // Counting in the handler, then passing the count to DoNotOptimize, keeps the handled calls
    // from being optimised away.
    dispatcher.plug(QStringLiteral("**Msg(All)**"), [&](RoomContext &, const QString &) { ++handled; });
    QStringList lines;
    for (const CatalogueEntry &entry : messageCatalogue())
        if (entry.token != QLatin1String("*SocClose*") && entry.token != QLatin1String("*MRoom*") &&
            entry.token != QLatin1String("*MrROpE3*"))
            lines << entry.token + QStringLiteral("<Mv(@)Mv>*Sfile*0Ali*Sfile*17*Sfile*2");
    lines << QStringLiteral("no separator") << QStringLiteral("**Unknown**<Mv(@)Mv>");
    for (auto _ : state)
        for (const QString &line : lines)
            dispatcher.handle(line);
    // One item is one line handed to the dispatcher, so the rate is lines per second.
    state.SetItemsProcessed(state.iterations() * lines.size());
    benchmark::DoNotOptimize(handled);
}
BENCHMARK(BM_DispatchLines);

// Builds range(0) records (5000 here), each of fields Sf(00)le to Sf(25)le ending with Sf(26)le
// and a newline. Record 3 begins "Sf(00)leuser3Sf(01)lev1".
static void BM_UsersPageText(benchmark::State &state)
{
    // A page as the service serves it: one record per line inside <pre>.
    QString records;
    for (int i = 0; i < state.range(0); ++i) {
        for (int f = 0; f < 26; ++f)
            records += QStringLiteral("Sf(%1)le").arg(f, 2, 10, QLatin1Char('0')) +
                       (f == 0 ? QStringLiteral("user%1").arg(i) : QStringLiteral("v%1").arg(f));
        records += QStringLiteral("Sf(26)le\n");
    }
    const QByteArray page = (QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>users</title>"
                                            "</head><body><pre>") +
                             records.toHtmlEscaped() + QStringLiteral("</pre></body></html>\n"))
                                .toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(trimPageText(pageBodyText(page, "text/html; charset=utf-8")));
    // Bytes are those of the whole UTF-8 page per iteration, escaping and markup included.
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_UsersPageText)->Arg(5000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
