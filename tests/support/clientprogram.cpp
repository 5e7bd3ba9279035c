/*
 * Stores the language and syncs it to disk before ClientApp is built on the isolated home, so
 * start already reads it; a failed start is a non-fatal expectation.
 */
#include "clientprogram.h"

#include "session/keystore.h"
#include "session/usersettings.h"

#include <gtest/gtest.h>

namespace tarnelo::test {

ClientProgram::ClientProgram(const QString &lang)
{
    KeyStore store(settingsKeyPath());
    store.setValue(QStringLiteral("LANG"), lang);
    store.sync();
    app = std::make_unique<ClientApp>(Deployment{}, home.path());
    EXPECT_TRUE(
        app->start({QStringLiteral("tarnelo"), QStringLiteral("tarnelo:Room_11Room_215001Room_3")}, HardwareInfo{}));
}

} // namespace tarnelo::test
