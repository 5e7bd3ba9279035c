#pragma once
// The room settings editor's outbound lines, one per tab.

#include <QString>
#include <array>

#include "room/roomsettings.h"

namespace tarnelo::admin {

// A chooser with nothing selected is -1 and travels as an empty field.
struct DesignValues {
    room::ColourValue title = 0, back = 0, frame = 0, border = 0, font = 0;
    int roomStyle = -1;
    int textStyle = -1;
    QString roomTitle;
    QString welcome; // as typed; encoded for the line
    bool flat = false;
};
struct VoiceValues {
    int whoTalks = -1;
    std::array<QString, 5> durations; // guests, members, admins, super admins, masters
};
struct WebcamValues {
    int whoPublishes = -1;
    int quality = -1;
};
struct EmoticonValues {
    std::array<bool, 5> groups{};
    bool disabled = false;
};
struct AdvancedValues {
    bool addMasters = false;
    bool changeSettings = false;
    QString description;
    QString image;
    int roomLock = -1;
    QString reason;
};

QString designLine(const DesignValues &v, const QString &room, const QString &own);
QString voiceLine(const VoiceValues &v, const QString &room, const QString &own);
QString webcamLine(const WebcamValues &v, const QString &room, const QString &own);
QString emoticonsLine(const EmoticonValues &v, const QString &room, const QString &own);
QString privateLine(int whoStarts, const QString &room, const QString &own);
QString advancedLine(const AdvancedValues &v, const QString &room, const QString &own);

} // namespace tarnelo::admin
