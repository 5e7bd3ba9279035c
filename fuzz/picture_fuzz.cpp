// Feeds arbitrary bytes to the service's picture check as each kind of picture: an
// upload is whatever a stranger sends, and the decoders must neither crash nor read
// past it, whatever it claims to be.
#include "picturecheck.h"

#include <cstdint>

using namespace tarnelo::service;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // As the upload route does: the kind its first bytes claim, then each other kind too.
    decodesAs(bytes, pictureKind(bytes));
    for (const char *kind : {"jpg", "png", "gif"})
        decodesAs(bytes, QString::fromLatin1(kind));
    return 0;
}
