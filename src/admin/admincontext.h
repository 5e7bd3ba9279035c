#pragma once
// What the administration windows read from the rest of the client and how they send:
// the own identity and account, the room, the interface language and the
// installation's addresses. The client fills it in; tests give their own values.

#include <QString>
#include <QStringList>
#include <functional>

namespace tarnelo::admin {

struct AdminContext {
    std::function<QString()> ownName;
    std::function<QString()> room;
    std::function<QString()> ownRank;       // `RTBA`
    std::function<QString()> ownPrivileges; // `SLAH`
    std::function<QString()> ownBadge;      // `CLRA`
    std::function<QString()> machineId;     // `HinfD`
    std::function<QString()> roomPassword;  // the login window's room password box
    std::function<QString()> language;      // "1" Arabic, "2" English, "3", "4"
    std::function<bool(const QString &)> send;
    // A change of the own password went out: the password typed as current, the new one.
    std::function<void(const QString &, const QString &)> passwordChangeSent;
    std::function<int()> usersInRoom;

    QString webBase;          // ends with "/"
    QString uploadBase;       // the picture upload server
    QStringList pictureHosts; // the only origins (scheme, host, port) pictures are fetched from
    // The address form of a nickname for the profile pages.
    std::function<QString(const QString &)> addressName;
};

// Arabic for "1", English for every other language (the windows have no French or
// Turkish texts of their own).
inline QString text(const AdminContext &ctx, const char *arabic, const char *english)
{
    return QString::fromUtf8(ctx.language && ctx.language() == QLatin1String("1") ? arabic : english);
}

} // namespace tarnelo::admin
