/*
 * Turns each tab's values into a wire line. Each function gives wire::LineBuilder a marker and a
 * separator constant, adds the fields in a fixed order, and always ends with room and own. The
 * design line uses sfile2; all the others use sfile. Typed free text goes through
 * neutraliseMarkers, while positions and flags become plain digits.
 */
#include "settingslines.h"

#include "session/wire.h"

namespace tarnelo::admin {

namespace {

QString choice(int position)
{
    // For example, -1 (nothing checked) becomes an empty field, and 2 becomes "2".
    return position < 0 ? QString() : QString::number(position);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString text(const QString &typed)
{
    // Only fields the user typed go through this; room and own are added without it.
    return wire::neutraliseMarkers(typed);
}

} // namespace

QString designLine(const DesignValues &v, const QString &room, const QString &own)
{
    return wire::LineBuilder(QStringLiteral("**Design(Setting)**"), wire::sfile2)
        .add(room::colourText(v.title))
        .add(room::colourText(v.back))
        .add(room::colourText(v.frame))
        .add(room::colourText(v.border))
        .add(room::colourText(v.font))
        .add(choice(v.roomStyle))
        .add(choice(v.textStyle))
        .add(text(v.roomTitle))
        .add(text(room::encodeWelcome(v.welcome)))
        .add(flag(v.flat))
        .add(room)
        .add(own)
        .build();
}

QString voiceLine(const VoiceValues &v, const QString &room, const QString &own)
{
    wire::LineBuilder b(QStringLiteral("**Voice(Setting)**"), wire::sfile);
    b.add(choice(v.whoTalks));
    // The durations are added without text(); the editor's validator admits only digits.
    for (const QString &d : v.durations)
        b.add(d);
    return b.add(room).add(own).build();
}

QString webcamLine(const WebcamValues &v, const QString &room, const QString &own)
{
    return wire::LineBuilder(QStringLiteral("**WebCam(Setting)**"), wire::sfile)
        .add(choice(v.whoPublishes))
        .add(choice(v.quality))
        .add(room)
        .add(own)
        .build();
}

QString emoticonsLine(const EmoticonValues &v, const QString &room, const QString &own)
{
    wire::LineBuilder b(QStringLiteral("**Emoticons(Setting)**"), wire::sfile);
    // The five group flags come first, in EG order, followed by the disabled flag.
    for (bool g : v.groups)
        b.add(flag(g));
    return b.add(flag(v.disabled)).add(room).add(own).build();
}

QString privateLine(int whoStarts, const QString &room, const QString &own)
{
    return wire::LineBuilder(QStringLiteral("**Private(Setting)**"), wire::sfile)
        .add(choice(whoStarts))
        .add(room)
        .add(own)
        .build();
}

QString advancedLine(const AdvancedValues &v, const QString &room, const QString &own)
{
    return wire::LineBuilder(QStringLiteral("**advanced(Setting)**"), wire::sfile)
        .add(flag(v.addMasters))
        .add(flag(v.changeSettings))
        .add(text(v.description))
        .add(text(v.image))
        .add(choice(v.roomLock))
        .add(text(v.reason))
        .add(room)
        .add(own)
        .build();
}

} // namespace tarnelo::admin
