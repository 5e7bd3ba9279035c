/*
 * Sets how long ban and mute orders last and whether a moderator may ban a machine or address.
 * orderSeconds parses the seconds field of an order, and withOrderSeconds writes the parsed value
 * back into the line before it is relayed. recordedValue finds the real machine or address of a
 * name, first among the users in the room and then in the stored last login. highestRankFrom
 * gathers every rank tied to that value, and mayBan compares the highest of them with the
 * moderator's rank.
 */
#include "banorders.h"

#include "opaqueids.h"
#include "records.h"
#include "roomserver.h"

namespace tarnelo::service {

std::optional<qint64> orderSeconds(const QString &text)
{
    // "-1" is checked before the digit test, so the for-ever value never reaches the clamp below,
    // which would turn it into 1.
    if (text == QLatin1String("-1"))
        return -1;
    // Digits with an optional sign only: no exponent, no spaces, no hexadecimal.
    static const auto digits = [](const QString &t) {
        const qsizetype from = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? 1 : 0;
        // A lone sign such as "-" or "+" is refused, and so is anything longer than 40 characters.
        if (t.size() <= from || t.size() > 40)
            return false;
        for (qsizetype i = from; i < t.size(); ++i)
            if (t.at(i) < QLatin1Char('0') || t.at(i) > QLatin1Char('9'))
                return false;
        return true;
    };
    if (!digits(text))
        return std::nullopt;
    // Any other negative number, such as "-5", becomes 1 second rather than being refused, and the
    // digits are never parsed.
    if (text.startsWith(QLatin1Char('-')))
        return 1;
    bool ok = false;
    const qint64 secs = text.toLongLong(&ok);
    if (!ok) // more digits than a 64-bit number holds
        return kMaxOrderSeconds;
    // Zero becomes 1, and "999999999999" fits in 64 bits and is clamped to 315360000.
    return std::clamp<qint64>(secs, 1, kMaxOrderSeconds);
}

QString withOrderSeconds(const QString &token, QString line)
{
    if (token != QLatin1String("**Block(ID)**") && token != QLatin1String("**Block(IP)**") &&
        token != QLatin1String("**Mute(01)**"))
        return line;
    // A seconds field that orderSeconds refuses leaves the line unchanged. Otherwise "-1" stays
    // "-1", "0" becomes "1" and "+30" becomes "30".
    if (const auto secs = orderSeconds(wire::field(line, wire::sfile2, 6)))
        replaceField(line, wire::sfile2, 6, QString::number(*secs));
    return line;
}

namespace {

QString valueOf(const UserState &u, BanKind kind)
{
    return kind == BanKind::Machine ? u.machine : u.address;
}

} // namespace

std::optional<QString> recordedValue(RoomServer &s, const QString &name, BanKind kind)
{
    for (const UserState *u : s.users())
        if (u->name.compare(name, Qt::CaseInsensitive) == 0)
            return valueOf(*u, kind);
    // The stored login is used only when nobody of that name is in the room. An empty stored value
    // counts as no record.
    if (const auto last = s.store().lastLogin(s.room(), name)) {
        const QString value = kind == BanKind::Machine ? last->machine : last->address;
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

std::optional<int> highestRankFrom(RoomServer &s, std::optional<int> room, BanKind kind, const QString &value,
                                   const QString &except)
{
    auto other = [&except](const QString &name) { return name.compare(except, Qt::CaseInsensitive) != 0; };
    std::optional<int> highest;
    // The first rank noted starts the maximum, so ranks 2, 5 and 3 leave 5.
    auto note = [&highest](int rank) { highest = std::max(highest.value_or(rank), rank); };
    for (const UserState *u : s.users())
        if (valueOf(*u, kind) == value && other(u->name))
            note(u->rank);
    const Store &store = s.store();
    if (kind == BanKind::Machine)
        for (const Account &a : store.accounts(s.room()))
            if (a.machineLock == value && other(a.name))
                note(a.rank);
    const QMap<QString, int> names = store.namesFrom(room, kind, value);
    for (auto it = names.begin(); it != names.end(); ++it) {
        if (!other(it.key()))
            continue;
        const auto account = store.account(s.room(), it.key());
        // An account that still exists gives its current rank, which replaces the rank stored with
        // the login.
        note(account ? account->rank : it.value());
    }
    return highest;
}

bool mayBan(RoomServer &s, const UserState &moderator, std::optional<int> room, BanKind kind, const QString &value)
{
    const int rank = moderator.rank;
    const auto highest = highestRankFrom(s, room, kind, value, moderator.name);
    // When nobody else is tied to the value, the ban is always allowed.
    if (!highest)
        return true;
    // The two master ranks cannot act on each other.
    const bool masters = (rank == 4 || rank == 5) && (*highest == 4 || *highest == 5);
    // The moderator must rank strictly higher. Rank 3 may not ban a value tied to rank 3, and rank
    // 5 may not ban rank 4 under the master rule. Rank 6 may ban rank 5.
    return !masters && *highest < rank;
}

} // namespace tarnelo::service
