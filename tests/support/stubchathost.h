#pragma once
// A room for a chat view or controller on their own: shown and active, the own name
// "me", nobody ignored, English, 10 pt, and the room settings a test gives (the plain
// chat style unless told otherwise; a setting not given reads empty).

#include "room/chatcontroller.h"

#include <QString>
#include <map>

namespace tarnelo::test {

class StubChatHost : public chat::ChatHost {
public:
    bool isRoomVisible() const override { return true; }
    bool isRoomActive() const override { return true; }
    QString ownName() const override { return QStringLiteral("me"); }
    bool isIgnored(const QString &) const override { return false; }
    QString roomSetting(int line) const override
    {
        const auto it = settings.find(line);
        return it == settings.end() ? QString() : it->second;
    }
    QString language() const override { return QStringLiteral("2"); }
    int fontSize() const override { return 10; }
    void mentionAlert(const QString &) override {}

    std::map<int, QString> settings{{chat::kSettingChatStyle, QStringLiteral("0")}};
};

} // namespace tarnelo::test
