/*
 * Turns each room-settings line into an Effect and then applies it. The kLayouts table says, per
 * message token, which marker family splits the line, which field names the room, which fields go
 * to which settings slot, which window group to apply again and which field names the
 * administrator. effectOf only reads the line and decides. applySettingsLine writes the changed
 * slots into the SettingsStore, stores the colour slots again when asked, calls ChangeSetting and
 * posts the notice.
 */
#include "settingsreplies.h"

#include "handlerkit.h"
#include "room/roomsettings.h"
#include "room/userlistmodel.h"
#include "session/settingsstore.h"

namespace tarnelo {

namespace settingsreply {

namespace {

struct Layout {
    const char *token;
    // true: fields are cut with wire::sfile2, otherwise with wire::sfile.
    bool twoDigit;
    // Field index → slot, in the order they are written.
    std::initializer_list<std::pair<int, int>> fields;
    // Field that carries the room name; a line for any other room changes nothing.
    int roomField;
    // Group handed to ChangeSetting; 0 means no group is applied again.
    int group;
    int noticeField; // -1: no notice
    bool recolour;
};

// Tokens are distinct, so each token matches one row. Writes follow the listed order, not the
// field index: in the Design row field 7 goes to slot 21 first and field 4 to slot 18 last.
const Layout kLayouts[] = {
    {"**Design(Setting)**",
     true,
     {{7, 21}, {8, 22}, {9, 44}, {5, 19}, {6, 20}, {0, 14}, {1, 15}, {2, 16}, {3, 17}, {4, 18}},
     10,
     0,
     11,
     true},
    {"**Style(MOB)**", true, {{2, 21}, {0, 22}}, 3, 0, 4, false},
    {"**Voice(Setting)**", false, {{0, 23}, {1, 24}, {2, 25}, {3, 26}, {4, 27}, {5, 28}}, 6, 1, 7, false},
    {"**Voice(MOB)**", false, {{0, 23}, {1, 24}, {2, 25}, {3, 26}, {4, 27}, {5, 28}}, 6, 1, -1, false},
    {"**WebCam(Setting)**", false, {{0, 29}, {1, 30}}, 2, 2, 3, false},
    {"**WebCam(MOB)**", false, {{0, 29}, {1, 30}}, 2, 2, -1, false},
    {"**Emoticons(Setting)**", false, {{0, 31}, {1, 32}, {2, 33}, {3, 34}, {4, 35}, {5, 36}}, 6, 3, 7, false},
    {"**Private(Setting)**", false, {{0, 37}}, 1, 0, 2, false},
    {"**Private(MOB)**", false, {{0, 37}}, 1, 0, -1, false},
    {"**advanced(Setting)**", false, {{0, 38}, {1, 39}, {2, 40}, {3, 41}, {4, 42}, {5, 43}}, 6, 0, 7, false},
    {"**advanced(MOB)**", false, {{0, 38}, {1, 39}, {2, 40}, {3, 41}, {4, 42}, {5, 43}}, 6, 0, -1, false},
};

// Linear search over the eleven rows; nullptr for an unknown token, which makes effectOf return an
// empty Effect.
const Layout *layoutOf(const QString &token)
{
    for (const Layout &l : kLayouts)
        if (token == QLatin1String(l.token))
            return &l;
    return nullptr;
}

} // namespace

QString notice(const QString &administrator)
{
    // The name is escaped before wrapping; the fixed tail closes the notice table's markup.
    return kit::chatNotice(kit::escapeName(administrator),
                           QStringLiteral("</strong> has update the room settings </th></tr></tbody></table>"));
}

// A default Effect (inRoom false, no writes) comes back for an unknown token or another room.
// Otherwise each mapped value is checked alone with room::boxCanUse. For Private(Setting), field 0
// goes to slot 37 or to refused, the room is field 1 and the notice name is field 2.
Effect effectOf(const QString &line, const QString &currentRoom)
{
    Effect e;
    const Layout *layout = layoutOf(wire::messageToken(line));
    if (!layout)
        return e;
    const wire::MarkerFn family = layout->twoDigit ? wire::sfile2 : wire::sfile;
    if (wire::field(line, family, layout->roomField) != currentRoom)
        return e;
    e.inRoom = true;
    for (const auto &[field, slot] : layout->fields) {
        const QString value = wire::field(line, family, field);
        if (room::boxCanUse(slot, value))
            e.writes.append({slot, value});
        else
            e.refused.append(slot);
    }
    e.recolour = layout->recolour;
    e.group = layout->group;
    // The (MOB) rows carry -1 here, so those lines change slots without any notice.
    if (layout->noticeField >= 0) {
        e.notice = true;
        e.noticeName = wire::field(line, family, layout->noticeField);
    }
    return e;
}

} // namespace settingsreply

namespace {

void applySettingsLine(RoomContext &ctx, SettingsReplySurface &surface, const QString &line)
{
    const settingsreply::Effect e = settingsreply::effectOf(line, ctx.currentRoom());
    if (!e.inRoom)
        return;
    SettingsStore &store = ctx.settings();
    // A value equal to what the slot already holds is not stored, so storing, which applies the
    // value, runs only for real changes.
    for (const auto &[slot, value] : e.writes)
        if (store.slot(slot) != value)
            store.store(slot, value);
    // Design lines then store slots 14 to 18 with their own values, so those five apply even when
    // the loop skipped them as unchanged.
    if (e.recolour)
        for (int slot = 14; slot <= 18; ++slot)
            store.store(slot, store.slot(slot));
    if (e.group != 0)
        surface.ChangeSetting(e.group);
    if (e.notice)
        surface.addPublic(settingsreply::notice(e.noticeName));
}

} // namespace

// The lambda keeps the surface by reference, so the surface must outlive the dispatcher's
// handlers. This token list and kLayouts hold the same eleven tokens; a token added to only one of
// them is either never dispatched or ignored by effectOf.
void plugSettingsReplies(Dispatcher &dispatcher, SettingsReplySurface &surface)
{
    for (const char *token : {"**Design(Setting)**", "**Style(MOB)**", "**Voice(Setting)**", "**Voice(MOB)**",
                              "**WebCam(Setting)**", "**WebCam(MOB)**", "**Emoticons(Setting)**",
                              "**Private(Setting)**", "**Private(MOB)**", "**advanced(Setting)**", "**advanced(MOB)**"})
        dispatcher.plug(QString::fromLatin1(token),
                        [&surface](RoomContext &ctx, const QString &line) { applySettingsLine(ctx, surface, line); });
}

} // namespace tarnelo
