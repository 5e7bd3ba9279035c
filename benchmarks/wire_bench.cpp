// Line reading and field extraction sit on every received line.
#include "session/wire.h"

#include <benchmark/benchmark.h>

using namespace tarnelo::wire;

namespace {

// Each line is one public message: a numbered Arabic user name, a colour and mixed Arabic and
// English text between fi markers, then "117", all encoded and joined into a single byte stream.
QByteArray sampleStream(int lines)
{
    QByteArray stream;
    for (int i = 0; i < lines; ++i) {
        const QString line = LineBuilder(QStringLiteral("**Msg(All)**"), se)
                                 .add(fi(0) + QStringLiteral("مستخدم%1").arg(i) + fi(1) + QStringLiteral("#000000") +
                                      fi(2) + QStringLiteral("مرحبا بالجميع hello everyone") + fi(3))
                                 .add(QStringLiteral("117"))
                                 .build();
        stream += encodeLine(line);
    }
    return stream;
}

void BM_ReadLines(benchmark::State &state)
{
    const QByteArray stream = sampleStream(1000);
    for (auto _ : state) {
        LineReader reader;
        // Slices of 1460 bytes let lines cross feed boundaries, so the reader has to carry partial
        // lines over; the last slice is shorter.
        for (qsizetype i = 0; i < stream.size(); i += 1460) // TCP-segment sized reads
            reader.feed(stream.mid(i, 1460));
        int count = 0;
        while (reader.next())
            ++count;
        benchmark::DoNotOptimize(count);
    }
    // Each iteration reads the 1000 lines of the stream, which gives the item and byte counts.
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_ReadLines);

void BM_FieldExtraction(benchmark::State &state)
{
    LineReader reader;
    reader.feed(sampleStream(1));
    // The stream holds exactly one complete line, so next() has one to give.
    const QString line = *reader.next();
    for (auto _ : state) {
        // The three extractions together count as one processed item.
        benchmark::DoNotOptimize(messageToken(line));
        benchmark::DoNotOptimize(field(line, fi(2), fi(3)));
        benchmark::DoNotOptimize(field(line, se(1), se(2)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldExtraction);

// What a handler does: every field of a public message by family and index, the
// markers built from the index on each read.
void BM_FieldsByFamily(benchmark::State &state)
{
    LineReader reader;
    reader.feed(sampleStream(1));
    const QString line = *reader.next();
    for (auto _ : state) {
        // Eight field reads per iteration, matching the factor of 8 in SetItemsProcessed.
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(field(line, fi, i));
        benchmark::DoNotOptimize(field(line, se, 0));
        benchmark::DoNotOptimize(field(line, se, 1));
        benchmark::DoNotOptimize(field(line, sf, 12));
        benchmark::DoNotOptimize(field(line, sfile2, 3));
        benchmark::DoNotOptimize(field(line, sfile, 4));
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_FieldsByFamily);

} // namespace

BENCHMARK_MAIN();
