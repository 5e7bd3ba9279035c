#pragma once
#include <QString>
#include <array>

namespace tarnelo {

class KeyStore;

// The per-user values kept under "Software\tarnelo". All are text, as stored.
// Missing values keep the defaults below (what the room window starts with).
struct UserSettings {
    bool keyExisted = false;  // false on the first run on this account
    QString lang;             // "LANG": empty when the key exists without it
    QString nickname;         // "NICKNAME"
    QString b1 = QStringLiteral("0"), b2 = QStringLiteral("0"), b3 = QStringLiteral("0");
    QString fontSize = QStringLiteral("10");
    QString colorStr = QStringLiteral("0");
    QString colorHtml = QStringLiteral("#000");
    QString devWaveIn = QStringLiteral("0");
    QString devWaveOu = QStringLiteral("0");
    QString speechProcessing = QStringLiteral("0");  // "SpeechProcessing": "1" cleans up the microphone
    std::array<QString, 12> messages;  // "MSG1" … "MSG12"

    static UserSettings read(const KeyStore &store);
    // Writes every value the program owns at its end; the saved messages belong to
    // their own window and are written when they change.
    bool write(KeyStore &store) const;
};

inline const QString kSettingsWord = QStringLiteral("tarnelo");  // nameReg
QString settingsKeyPath();  // "Software\\" + nameReg

}  // namespace tarnelo
