#include "presence.h"

#include "dispatcher.h"
#include "handlerkit.h"
#include "room/chatformat.h"
#include "room/maskedaddress.h"
#include "room/userlistmodel.h"
#include "session/settingsstore.h"
#include "session/wire.h"

#include <optional>

namespace tarnelo {

namespace presence {

namespace {

struct CountryRow {
    const char16_t *english;
    const char16_t *arabic;
};

const CountryRow kCountries[] = {
#include "presencecountries.inc"
};
static_assert(std::size(kCountries) == kCountryCount, "the country ids are shared with the server");

// The chat style setting of the room.
constexpr int kChatStyleSlot = 20;

} // namespace

std::optional<Country> country(int id)
{
    if (id < 0 || id >= kCountryCount)
        return std::nullopt;
    const CountryRow &row = kCountries[id];
    return Country{QString::fromUtf16(row.english), QString::fromUtf16(row.arabic)};
}

QString escapePresenceName(QString name)
{
    // The same steps the chat uses for a sender's name, so a name reads the same in a
    // message and in a join or leave notice.
    return chat::escapeNickname(name);
}

QString joinNotice(const QString &chatStyle, const QString &language, const QString &escapedName,
                   const QString &picture)
{
    const QString tail = kit::byLanguage(
        language, QStringLiteral("</B> انضم للغرفة</div>"), QStringLiteral("</B> has joined the room.</div>"),
        QStringLiteral("</B> a rejoint la salle.</div>"), QStringLiteral("</B> odaya katıldı.</div>"));
    // A style the client does not know gets the plain layout, as the chat's own lines do.
    if (chat::chatStyle(chatStyle) == chat::kPlainStyle)
        return QStringLiteral("<div id=\"jo2\"><B>") + escapedName + tail;
    return QStringLiteral("<div class=\"AA2\"><img class=\"p\" src=\"") + picture +
           QStringLiteral("\"/><div class=\"t4\"><B>") + escapedName + tail +
           (tail.isEmpty() ? QString() : QStringLiteral("</div>"));
}

QString leaveNotice(const QString &chatStyle, const QString &language, const QString &escapedName,
                    const QString &picture)
{
    const QString tail = kit::byLanguage(
        language, QStringLiteral("</B> غادر الغرفة </div>"), QStringLiteral("</B> has lift the room. </div>"),
        QStringLiteral("</B> a quitté la salle. </div>"), QStringLiteral("</B> odadan ayrıldı. </div>"));
    if (chat::chatStyle(chatStyle) == chat::kPlainStyle)
        return QStringLiteral("<div id=\"in2\"><B>") + escapedName + tail;
    return QStringLiteral("<div class=\"AA2\"><img class=\"p\" src=\"") + picture +
           QStringLiteral("\"/><div class=\"t5\"><B>") + escapedName + tail +
           (tail.isEmpty() ? QString() : QStringLiteral("</div>"));
}

RecordFields::RecordFields(const QString &line) : m_line(line)
{
    // One pass over the line: the first place of every marker "Sf(nn)le", nn < 27.
    // A page of thousands of records is read this way in a fraction of the time 27
    // searches from the start would take, with the same result.
    m_at.fill(-1);
    int found = 0;
    const QStringView text(m_line);
    const qsizetype size = text.size();
    for (qsizetype at = text.indexOf(u"Sf("); at >= 0 && at + wire::kMarkerLength <= size && found < 27;
         at = text.indexOf(u"Sf(", at + 1)) {
        const QChar tens = text[at + 3], ones = text[at + 4];
        if (!tens.isDigit() || !ones.isDigit() || tens.unicode() > u'9' || ones.unicode() > u'9' ||
            text[at + 5] != u')' || text[at + 6] != u'l' || text[at + 7] != u'e')
            continue;
        const int index = (tens.unicode() - u'0') * 10 + (ones.unicode() - u'0');
        if (index < 27 && m_at[static_cast<size_t>(index)] < 0) {
            m_at[static_cast<size_t>(index)] = at;
            ++found;
        }
    }
}

QString RecordFields::operator[](int index) const
{
    if (index < 0 || index > 25)
        return {};
    // As the line format reads a field: counted from 1 with 0 for a missing marker, so
    // that a missing opening marker stands before the line.
    const qsizetype p = m_at[static_cast<size_t>(index)] + 1;
    const qsizetype q = m_at[static_cast<size_t>(index) + 1] + 1;
    const qsizetype length = q - p - wire::kMarkerLength;
    if (length <= 0)
        return {};
    return m_line.mid(p + wire::kMarkerLength - 1, length);
}

namespace {

using room::UserColumn;

// Columns 0 … 21, which a join and a page record fill alike.
void fillCommon(room::UserRecord &row, const RecordFields &f)
{
    row[UserColumn::Nickname] = chat::UrlToName(f[0]);
    row[UserColumn::IpAddress] = room::maskedAddress(chat::UrlToName(f[1]), f[21]);
    for (int column = 2; column <= 21; ++column)
        row.at(column) = column == room::col(UserColumn::ImageUrl) ? f[column] : chat::UrlToName(f[column]);
}

} // namespace

FilledRow joinRow(const RecordFields &f)
{
    FilledRow out;
    room::UserRecord &row = out.record;
    fillCommon(row, f);
    bool ok = false;
    const int id = f[21].toInt(&ok, 10);
    const auto names = ok ? country(id) : std::nullopt;
    if (!names) {
        out.complete = false;
        return out;
    }
    row[UserColumn::ArContry] = names->arabic;
    row[UserColumn::EnContry] = names->english;
    row[UserColumn::IdUser] = QStringLiteral("0");
    row[UserColumn::Typing] = QStringLiteral("0");
    row[UserColumn::DeviceType] = chat::UrlToName(f[24]);
    return out;
}

room::UserRecord pageRow(const RecordFields &f)
{
    room::UserRecord row;
    fillCommon(row, f);
    row[UserColumn::ArContry] = chat::UrlToName(f[22]);
    row[UserColumn::EnContry] = chat::UrlToName(f[23]);
    row[UserColumn::IdUser] = QStringLiteral("0");
    row[UserColumn::Typing] = chat::UrlToName(f[24]);
    row[UserColumn::DeviceType] = chat::UrlToName(f[25]);
    return row;
}

} // namespace presence

namespace {

using room::UserColumn;

// Ends a batch of list updates however the handler leaves.
class ListBatch {
public:
    explicit ListBatch(PresenceSurface &surface) : m_surface(surface) { m_surface.beginListUpdates(); }
    ~ListBatch() { m_surface.endListUpdates(); }
    ListBatch(const ListBatch &) = delete;
    ListBatch &operator=(const ListBatch &) = delete;

private:
    PresenceSurface &m_surface;
};

QString chatStyle(RoomContext &ctx)
{
    return ctx.settings().slot(presence::kChatStyleSlot);
}

void join(RoomContext &ctx, PresenceSurface &surface, const QString &line)
{
    const presence::RecordFields fields(line);
    const QString room = fields[25];
    if (room == QLatin1String("0") || !kit::inRoom(ctx, room))
        return;
    {
        ListBatch batch(surface);
        surface.users().addRow(presence::joinRow(fields).record);
    }
    // The notice shows the name as it came, only made harmless: the list shows it decoded.
    const QString rawName = fields[0];
    const QString notice = presence::joinNotice(chatStyle(ctx), ctx.roomLanguage(),
                                                presence::escapePresenceName(rawName), surface.joinPicture());
    surface.addPublic(notice);
    surface.privateJoined(rawName, notice);
    if (!surface.noSoundAlerts())
        ctx.playSound(QStringLiteral("add.wav"));
}

void leave(RoomContext &ctx, PresenceSurface &surface, const QString &line)
{
    const QString name = wire::field(line, wire::sfile, 0);
    if (kit::isOwnName(ctx, name)) {
        // The server has taken this client out of the room.
        ctx.endProcess();
        return;
    }
    ListBatch batch(surface);
    room::UserListModel &users = surface.users();
    const int row = users.findRow(name);
    if (row < 0)
        return;
    users.removeRowAt(row);
    const QString notice = presence::leaveNotice(chatStyle(ctx), ctx.roomLanguage(), presence::escapePresenceName(name),
                                                 surface.leavePicture());
    surface.addPublic(notice);
    surface.privateLeft(name, notice);
    if (!surface.noSoundAlerts())
        ctx.playSound(QStringLiteral("leave.wav"));
}

// Avatar and status changes share one layout: name, room, new value. Stores the value
// in `column` of the user's row; returns the row's name when it was there.
std::optional<QString> storeUserValue(RoomContext &ctx, PresenceSurface &surface, const QString &line,
                                      UserColumn column, QString &value)
{
    if (!kit::inRoom(ctx, wire::field(line, wire::sfile, 1)))
        return std::nullopt;
    const QString name = wire::field(line, wire::sfile, 0);
    value = wire::field(line, wire::sfile, 2);
    room::UserListModel &users = surface.users();
    const int row = users.findRow(name);
    if (row < 0)
        return std::nullopt;
    users.setTyping(true);
    users.setText(row, column, value);
    return name;
}

void changeIcon(RoomContext &ctx, PresenceSurface &surface, const QString &line)
{
    QString value;
    const auto name = storeUserValue(ctx, surface, line, UserColumn::Icon, value);
    if (!name)
        return;
    if (kit::isOwnName(ctx, *name))
        surface.ownAvatarChanged(kit::number(value));
    surface.privateTabAvatar(*name, kit::number(value));
}

void changeState(RoomContext &ctx, PresenceSurface &surface, const QString &line)
{
    QString value;
    const auto name = storeUserValue(ctx, surface, line, UserColumn::IcState, value);
    if (name && kit::isOwnName(ctx, *name))
        surface.ownStatusChanged(kit::number(value));
}

} // namespace

void plugPresence(Dispatcher &dispatcher, PresenceSurface &surface)
{
    PresenceSurface *s = &surface;
    dispatcher.plug(QStringLiteral("**MeMo()**"), [s](RoomContext &ctx, const QString &line) { join(ctx, *s, line); });
    dispatcher.plug(QStringLiteral("**MrM**()"), [s](RoomContext &ctx, const QString &line) { leave(ctx, *s, line); });
    dispatcher.plug(QStringLiteral("**Change(Icons)**"),
                    [s](RoomContext &ctx, const QString &line) { changeIcon(ctx, *s, line); });
    dispatcher.plug(QStringLiteral("**Change(State)**"),
                    [s](RoomContext &ctx, const QString &line) { changeState(ctx, *s, line); });
}

} // namespace tarnelo
