/*
 * Turns the per-user values in a key store into a UserSettings value and back. read keeps every
 * default when the key is missing, and copies each optional value only when the store has it.
 * write stores every field except the twelve messages, then returns the store's sync result.
 */
#include "usersettings.h"

#include "keystore.h"

namespace tarnelo {

QString settingsKeyPath() { return QStringLiteral("Software\\") + kSettingsWord; }

namespace {
// A name the store lacks leaves the target untouched, so it keeps the struct's default, such as
// "0" for B1 or "#000" for ColorHtml.
void readInto(const KeyStore &store, const char *name, QString &target)
{
    if (store.contains(QLatin1String(name)))
        target = store.value(QLatin1String(name));
}
}  // namespace

UserSettings UserSettings::read(const KeyStore &store)
{
    UserSettings s;
    s.keyExisted = store.exists();
    if (!s.keyExisted)
        return s;
    // LANG and NICKNAME skip the presence check: their defaults are empty, so the store's answer
    // is always taken.
    s.lang = store.value(QStringLiteral("LANG"));
    s.nickname = store.value(QStringLiteral("NICKNAME"));
    readInto(store, "B1", s.b1);
    readInto(store, "B2", s.b2);
    readInto(store, "B3", s.b3);
    readInto(store, "FontSize", s.fontSize);
    readInto(store, "ColorStr", s.colorStr);
    readInto(store, "ColorHtml", s.colorHtml);
    readInto(store, "DevWaveIn", s.devWaveIn);
    readInto(store, "DevWaveOu", s.devWaveOu);
    readInto(store, "SpeechProcessing", s.speechProcessing);
    // The index runs from 0 to 11, and the i + 1 in the name gives "MSG1" … "MSG12".
    for (size_t i = 0; i < s.messages.size(); ++i)
        s.messages[i] = store.value(QStringLiteral("MSG%1").arg(i + 1));
    return s;
}

bool UserSettings::write(KeyStore &store) const
{
    store.setValue(QStringLiteral("LANG"), lang);
    store.setValue(QStringLiteral("NICKNAME"), nickname);
    store.setValue(QStringLiteral("B1"), b1);
    store.setValue(QStringLiteral("B2"), b2);
    store.setValue(QStringLiteral("B3"), b3);
    store.setValue(QStringLiteral("FontSize"), fontSize);
    store.setValue(QStringLiteral("ColorStr"), colorStr);
    store.setValue(QStringLiteral("ColorHtml"), colorHtml);
    store.setValue(QStringLiteral("DevWaveIn"), devWaveIn);
    store.setValue(QStringLiteral("DevWaveOu"), devWaveOu);
    store.setValue(QStringLiteral("SpeechProcessing"), speechProcessing);
    // Every setValue above is sent before this one sync, and its result is what write reports.
    return store.sync();
}

}  // namespace tarnelo
