/*
 * Tests `UserSettings::read` and `write` against a `KeyStore` at `settingsKeyPath`. On a first
 * run, `read` reports `keyExisted` false and fills in defaults; after `write`, a fresh store gives
 * every field back, including a non-Latin nickname. A key that exists without `LANG` leaves `lang`
 * empty instead of defaulting it.
 */
#include "session/keystore.h"
#include "session/usersettings.h"

#include "testenv.h"

#include <gtest/gtest.h>

using namespace tarnelo;

namespace {

TEST(UserSettings, FirstRunThenRoundTrip)
{
    test::IsolatedHome home;
    KeyStore store(settingsKeyPath());
    UserSettings s = UserSettings::read(store);
    EXPECT_FALSE(s.keyExisted);
    // Defaults when nothing is stored: font size "10" and colour "#000".
    EXPECT_EQ(s.fontSize, QStringLiteral("10"));
    EXPECT_EQ(s.colorHtml, QStringLiteral("#000"));

    s.lang = QStringLiteral("1");
    s.nickname = QStringLiteral("سارة");
    s.b2 = QStringLiteral("1");
    s.devWaveIn = QStringLiteral("3");
    ASSERT_TRUE(s.write(store));

    // A fresh `KeyStore`, so the values come from storage rather than from the first object.
    KeyStore again(settingsKeyPath());
    const UserSettings back = UserSettings::read(again);
    EXPECT_TRUE(back.keyExisted);
    EXPECT_EQ(back.lang, QStringLiteral("1"));
    EXPECT_EQ(back.nickname, QStringLiteral("سارة"));
    EXPECT_EQ(back.b2, QStringLiteral("1"));
    EXPECT_EQ(back.devWaveIn, QStringLiteral("3"));
}

TEST(UserSettings, KeyWithoutLangLeavesTheCodeEmpty)
{
    test::IsolatedHome home;
    KeyStore store(settingsKeyPath());
    store.setValue(QStringLiteral("NICKNAME"), QStringLiteral("Ali"));
    // Only `NICKNAME` is written, so the key exists but has no `LANG`.
    store.sync();
    const UserSettings s = UserSettings::read(KeyStore(settingsKeyPath()));
    EXPECT_TRUE(s.keyExisted);
    EXPECT_TRUE(s.lang.isEmpty());
    EXPECT_EQ(s.nickname, QStringLiteral("Ali"));
}

}  // namespace
