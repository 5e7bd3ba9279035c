/*
 * Carries out the add, edit and delete lines for member accounts of ranks 1 to 5, and builds the
 * account page's lines. Each action reads the request with `readRequest`, checks the sender's
 * rights and the rank's account limit, writes the change through the room's store, and only then
 * records it, updates a present member and sends the room its own line.
 */
#include "accountlines.h"

#include "linerules.h"
#include "logbook.h"
#include "login.h"
#include "roomserver.h"

#include <admin/privileges.h>

namespace tarnelo::service {

// Gives these functions the room's store and the connected clients, looked up by name without
// regard to case.
struct AccountActions {
    static Store &store(RoomServer &s) { return s.m_store; }
    static ClientConnection *present(RoomServer &s, const QString &name)
    {
        for (ClientConnection *c : s.roomClients())
            if (c->user.name.compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return nullptr;
    }
};

namespace accounts {

namespace {

using wire::field;
using wire::sfile;

// Masters manage accounts only while the owner allows it; the owner and the staff
// above always may.
bool mayManage(RoomServer &s, const ClientConnection &c)
{
    // Rank 6 and above pass without any privilege or setting; lower ranks need the account
    // privilege and settings slot 38 set to "1".
    return c.user.rank >= 6 ||
           (hasPrivilege(c.user, admin::kManageAccounts) && s.settings().value(38) == QLatin1String("1"));
}

bool mayManageRank(const ClientConnection &c, int rank)
{
    // A rank with no managing privilege is refused to everybody, even ranks 6 and up.
    const auto privilege = admin::managePrivilegeFor(QString::number(rank));
    return privilege && (c.user.rank >= 6 || hasPrivilege(c.user, *privilege));
}

// The account limit slot of a rank: 8 members, 9 admins, 10 super admins, 11 masters.
int limitSlot(int rank)
{
    // Ranks 4 and 5 share slot 11, and a rank of 0 or below falls into slot 8.
    return rank <= 1 ? 8 : rank == 2 ? 9 : rank == 3 ? 10 : 11;
}

bool withinLimit(RoomServer &s, int rank, const QString &except)
{
    bool ok = false;
    const int limit = s.settings().value(limitSlot(rank)).toInt(&ok);
    // A missing, non-numeric or non-positive limit means no limit.
    if (!ok || limit <= 0)
        return true;
    int count = 0;
    // Counts stored accounts of the same slot, leaving out `except`: with a limit of "2" and two
    // rank-4 accounts, a new rank-5 account is refused.
    for (const Account &a : AccountActions::store(s).accounts(s.room()))
        if (limitSlot(a.rank) == limitSlot(rank) && a.rank <= 5 && a.name.compare(except, Qt::CaseInsensitive) != 0)
            ++count;
    return count < limit;
}

struct Request {
    int rank = 0;
    QString name, password, privileges, lock;
};

std::optional<Request> readRequest(const QString &line)
{
    Request r;
    bool ok = false;
    // Field 0 must be a rank from 1 to 5, so no account above masters is made here.
    r.rank = field(line, sfile, 0).toInt(&ok);
    if (!ok || r.rank < 1 || r.rank > 5)
        return std::nullopt;
    r.name = field(line, sfile, 1);
    r.password = field(line, sfile, 2);
    // Privileges are normalised against the requested rank before any check.
    r.privileges = admin::normalisePrivileges(field(line, sfile, 3), QString::number(r.rank));
    r.lock = field(line, sfile, 4);
    if (!isWellFormedName(r.name) ||
        r.name.compare(QLatin1String("Master"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    if (r.password.size() < 4 || r.password.size() > 20)
        return std::nullopt;
    return r;
}

void giveRank(RoomServer &s, const QString &name, int rank, const QString &privileges)
{
    if (ClientConnection *member = AccountActions::present(s, name)) {
        member->user.rank = rank;
        member->user.privileges = privileges;
    }
}

QString lockFor(const Request &r, const QString &current)
{
    // Any lock value other than "add hdd" clears the account's machine lock.
    if (r.lock != QLatin1String("add hdd"))
        return {};
    // An account already bound to a machine stays bound to it.
    return current.isEmpty() ? r.lock : current;
}

} // namespace

bool add(RoomServer &s, ClientConnection &c, const QString &line)
{
    const auto r = readRequest(line);
    // The sender needs the right to manage accounts and the right for the requested rank.
    if (!r || !mayManage(s, c) || !mayManageRank(c, r->rank))
        return false;
    Store &store = AccountActions::store(s);
    if (store.account(s.room(), r->name) || !withinLimit(s, r->rank, {}))
        return false;
    Account account;
    account.room = s.room();
    account.name = r->name;
    account.rank = r->rank;
    account.privileges = r->privileges;
    account.password = r->password;
    account.machineLock = lockFor(*r, {});
    if (!store.addAccount(account))
        return false;
    s.recordAction(c.user.name, report::AddAccount, account.name);
    // The room's line carries an empty field in place of the privileges and never the password.
    s.sendToRoom(wire::LineBuilder(QStringLiteral("**Adm(Pri)**"), sfile)
                     .add(account.name)
                     .add(account.rank)
                     .add(QString())
                     .add(s.roomText())
                     .add(c.user.name)
                     .build());
    // False even on success, so the sender's line, with its password, is not relayed.
    return false;
}

bool edit(RoomServer &s, ClientConnection &c, const QString &line)
{
    const auto r = readRequest(line);
    if (!r || !mayManage(s, c) || !mayManageRank(c, r->rank))
        return false;
    Store &store = AccountActions::store(s);
    // The account is found by its id in field 7, compared as text with each stored id.
    const QString id = field(line, sfile, 7);
    std::optional<Account> old;
    for (const Account &a : store.accounts(s.room()))
        if (QString::number(a.id) == id)
            old = a;
    // A sender may not edit their own account, and needs the right for the old rank as well as the
    // new one.
    if (!old || !mayManageRank(c, old->rank) || old->name.compare(c.user.name, Qt::CaseInsensitive) == 0)
        return false;
    // A new name must not be another account's.
    if (const auto other = store.account(s.room(), r->name); other && other->id != old->id)
        return false;
    // The limit is checked only when the slot changes, leaving the edited account out of the
    // count.
    if (limitSlot(r->rank) != limitSlot(old->rank) && !withinLimit(s, r->rank, old->name))
        return false;
    Account account = *old;
    account.name = r->name;
    account.rank = r->rank;
    account.privileges = r->privileges;
    account.password = r->password;
    // A stored "add hdd" counts as no binding, so the edited account gets "add hdd" again.
    account.machineLock = lockFor(*r, old->machineLock == QLatin1String("add hdd") ? QString() : old->machineLock);
    if (!store.updateAccount(account))
        return false;
    s.recordAction(c.user.name, report::EditAccount, account.name);
    // A present member keeps their old name for the session, so they are found by the stored name.
    giveRank(s, old->name, account.rank, account.privileges);
    s.sendToRoom(wire::LineBuilder(QStringLiteral("**Adm(edt)**"), sfile)
                     .add(account.name)
                     .add(account.rank)
                     .add(account.privileges)
                     .add(s.roomText())
                     .add(c.user.name)
                     .build());
    return false;
}

bool remove(RoomServer &s, ClientConnection &c, const QString &line)
{
    const QString name = field(line, sfile, 0);
    if (!mayManage(s, c) || name.compare(c.user.name, Qt::CaseInsensitive) == 0)
        return false;
    Store &store = AccountActions::store(s);
    const auto account = store.account(s.room(), name);
    if (!account || !mayManageRank(c, account->rank))
        return false;
    if (!store.removeAccount(s.room(), account->name))
        return false;
    s.recordAction(c.user.name, report::DeleteAccount, account->name);
    // A present member drops to rank 0 with visitor privileges at once.
    giveRank(s, account->name, 0, kVisitorPrivileges);
    s.sendToRoom(wire::LineBuilder(QStringLiteral("**Adm(Del)**"), sfile)
                     .add(account->name)
                     .add(account->rank)
                     .add(s.roomText())
                     .add(c.user.name)
                     .build());
    return false;
}

QStringList accountPageLines(const QList<Account> &list)
{
    QStringList lines;
    for (const Account &a : list) {
        if (a.rank < 1 || a.rank > 5)
            continue;
        // A blank lock becomes one space so that the field between <4> and <5> is never empty.
        const QString lock = a.machineLock.trimmed().isEmpty() ? QStringLiteral(" ") : a.machineLock;
        lines << QStringLiteral("<0>%1<1>%2<2>%3<3>%4<4>%5<5>%6<6>")
                     .arg(QString::number(a.id), a.name, admin::encodeTransportPassword(a.password),
                          QString::number(a.rank), lock, a.privileges);
    }
    return lines;
}

} // namespace accounts
} // namespace tarnelo::service
