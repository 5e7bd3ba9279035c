/*
 * Turns the service's account lines into room changes: plugAccountReplies binds three markers to
 * deleted, added and edited. Each handler first drops lines for another room, then reads its
 * fields by position. When the acting administrator is the own user, the account list is reloaded
 * through the surface. When the member is the own user, the new rank and privileges go both to the
 * surface and to the context's grant. Each handler then posts an escaped notice built by the
 * accountreply helpers, and deletions and edits also rewrite the member's row in the user list.
 */
#include "accountreplies.h"

#include "handlerkit.h"
#include "room/userlistmodel.h"

namespace tarnelo {

namespace accountreply {

// Names come from other clients: they are made harmless before they reach the chat.
// Every account notice names the administrator who acted first and the member acted
// on second ("Master has add member Layla"), whatever order the fields arrive in.
QString deletedNotice(const QString &administrator, const QString &member)
{
    // Both names pass through escapeName before being joined around the fixed HTML fragment, so
    // the member's name lands inside the strong tag that the fragment opens.
    return kit::chatNotice(kit::escapeName(administrator), QStringLiteral("</strong> has deleted member <strong>"),
                           kit::escapeName(member));
}

QString addedNotice(const QString &administrator, const QString &member)
{
    return kit::chatNotice(kit::escapeName(administrator), QStringLiteral("</strong> has add member <strong>"),
                           kit::escapeName(member));
}

QString editedNotice(const QString &administrator, const QString &member)
{
    return kit::chatNotice(kit::escapeName(administrator), QStringLiteral("</strong> has edit member <strong>"),
                           kit::escapeName(member));
}

QString editedNotification(const QString &language)
{
    // The texts are given in Arabic, English, French and Turkish order, and the room language code
    // decides which one is returned.
    return kit::byLanguage(language, QStringLiteral("تم تعديل العضوية"), QStringLiteral("Has edit member"),
                           QStringLiteral("A éditeur membre"), QStringLiteral("Edit üyesi var"));
}

} // namespace accountreply

namespace {

using wire::field;
using wire::sfile;

void setRow(AccountReplySurface &surface, const QString &member, const QString &rank, const QString &privileges)
{
    room::UserListModel &users = surface.users();
    // A member who is not in the list gives a negative row, and the list is left untouched.
    const int row = users.findRow(member);
    if (row < 0)
        return;
    users.setText(row, room::UserColumn::Type, rank);
    users.setText(row, room::UserColumn::Sla7yat, privileges);
}

void deleted(RoomContext &ctx, AccountReplySurface &surface, const QString &line)
{
    // Delete lines carry the member at field 0, the room at field 2 and the administrator at field
    // 3.
    if (!kit::inRoom(ctx, field(line, sfile, 2)))
        return;
    const QString member = field(line, sfile, 0);
    const QString administrator = field(line, sfile, 3);
    if (kit::isOwnName(ctx, administrator))
        surface.reloadAccounts();
    if (kit::isOwnName(ctx, member)) {
        // A deleted own account falls to rank 0 with every privilege flag cleared, both on the
        // surface and in the context; the notification text is the fixed English phrase.
        surface.setOwnAccount(QStringLiteral("0"), accountreply::kNoPrivileges);
        ctx.setGrant(QStringLiteral("0"), accountreply::kNoPrivileges);
        ctx.alerts().showNotification(QStringLiteral("has deleted member"));
    }
    surface.addPublic(accountreply::deletedNotice(administrator, member));
    // The member's row gets the same rank 0 and cleared flags, whether or not the member is the
    // own user.
    setRow(surface, member, QStringLiteral("0"), accountreply::kNoPrivileges);
}

void added(RoomContext &ctx, AccountReplySurface &surface, const QString &line)
{
    if (!kit::inRoom(ctx, field(line, sfile, 3)))
        return;
    const QString member = field(line, sfile, 0);
    // Add lines shift the fields: the room is at field 3 and the administrator at field 4. The
    // member's row in the user list is not changed here.
    const QString administrator = field(line, sfile, 4);
    if (kit::isOwnName(ctx, administrator))
        surface.reloadAccounts();
    surface.addPublic(accountreply::addedNotice(administrator, member));
}

void edited(RoomContext &ctx, AccountReplySurface &surface, const QString &line)
{
    if (!kit::inRoom(ctx, field(line, sfile, 3)))
        return;
    const QString member = field(line, sfile, 0);
    const QString rank = field(line, sfile, 1);
    const QString privileges = field(line, sfile, 2);
    // Edit lines carry the member at 0, rank at 1, privileges at 2, room at 3 and administrator at
    // 4.
    const QString administrator = field(line, sfile, 4);
    if (kit::isOwnName(ctx, administrator))
        surface.reloadAccounts();
    if (kit::isOwnName(ctx, member)) {
        surface.setOwnAccount(rank, privileges);
        // The highest staff ranks change quietly.
        if (rank == QLatin1String("8") || rank == QLatin1String("9"))
            return;
        ctx.setGrant(rank, privileges);
        ctx.alerts().showNotification(accountreply::editedNotification(ctx.roomLanguage()));
    }
    surface.addPublic(accountreply::editedNotice(administrator, member));
    setRow(surface, member, rank, privileges);
}

} // namespace

void plugAccountReplies(Dispatcher &dispatcher, AccountReplySurface &surface)
{
    dispatcher.plug(QStringLiteral("**Adm(Del)**"),
                    [&surface](RoomContext &ctx, const QString &line) { deleted(ctx, surface, line); });
    dispatcher.plug(QStringLiteral("**Adm(Pri)**"),
                    [&surface](RoomContext &ctx, const QString &line) { added(ctx, surface, line); });
    dispatcher.plug(QStringLiteral("**Adm(edt)**"),
                    [&surface](RoomContext &ctx, const QString &line) { edited(ctx, surface, line); });
}

} // namespace tarnelo
