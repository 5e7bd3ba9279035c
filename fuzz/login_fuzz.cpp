// Feeds arbitrary text to what a login reads from the network: server lines through
// the dispatcher with the session replies, and page bodies through the page text
// reader and the settings block.
#include "dispatch/dispatcher.h"
#include "dispatch/sessionreplies.h"
#include "session/pagetext.h"
#include "session/settingsstore.h"

#include "../tests/login/fakes.h"

#include <cstdint>
#include <cstdlib>

using namespace tarnelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString text = QString::fromUtf8(bytes);
    switch (data[0] % 3) {
    case 0: {
        test::RecordingContext ctx;
        ctx.roomWindow.visible = data[0] & 4;
        Dispatcher dispatcher(ctx);
        plugSessionReplies(dispatcher);
        for (const QString &line : text.split(QLatin1Char('\n')))
            dispatcher.handle(line);
        if (ctx.ends > 1 && !text.contains(QStringLiteral("*SocClose*")))
            abort();
        break;
    }
    case 1: {
        const QString body = htmlBodyText(text);
        // The reader only ever drops or folds: it never makes text longer than the
        // page, apart from the line ends and tabs it adds for elements.
        if (body.size() > text.size() * 2 + 2)
            abort();
        break;
    }
    default: {
        SettingsStore store;
        store.AddSetting(SettingsStore::blockOf(trimPageText(pageBodyText(bytes, "text/html"))));
        for (int i = 0; i < SettingsStore::kSlotCount; ++i)
            (void)store.slot(i);
        break;
    }
    }
    return 0;
}
