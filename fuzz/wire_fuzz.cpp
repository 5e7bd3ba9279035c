// Feeds arbitrary bytes, in arbitrary chunks, through the line reader and every
// field extraction, checking the reader's promises on the way.
#include "session/wire.h"

#include <cstdint>
#include <cstdlib>

using namespace tarnelo::wire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // First byte picks the chunk size so that boundaries fall everywhere.
    const size_t chunk = 1 + data[0] % 64;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    LineReader reader;
    for (qsizetype i = 0; i < bytes.size(); i += qsizetype(chunk)) {
        reader.feed(bytes.mid(i, qsizetype(chunk)));
        if (reader.pendingBytes() > kMaxInboundLine)
            abort();
        while (auto line = reader.next()) {
            if (line->isEmpty() || line->contains(QLatin1Char('\n')))
                abort();
            const QString token = messageToken(*line);
            if (hasSeparator(*line) != line->contains(kSeparator) || token.size() > line->size())
                abort();
            for (MarkerFn family : {sfile, sfile2, sf, se, fi, ent})
                for (int k = 0; k < 12; ++k) {
                    const QString value = field(*line, family, k);
                    if (value.size() > line->size())
                        abort();
                }
        }
    }
    return 0;
}
