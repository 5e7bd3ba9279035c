#include "adminpages.h"

#include "adminlines.h"
#include "logbook.h"
#include "opaqueids.h"
#include "pageaccess.h"
#include "records.h"
#include "roomserver.h"
#include "voicerelay.h"
#include "webserver.h"

#include <admin/logpages.h>
#include <admin/profile.h>
#include <room/usermenurules.h>

#include <QDateTime>
#include <QUrl>
#include <algorithm>

namespace tarnelo::service {

namespace {

QString dateText(qint64 secs)
{
    return secs > 0 ? QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

QString header(int total, int in)
{
    return QStringLiteral("-SFILE0-%1-SFILE1-%2-SFILE2-%3-SFILE3-").arg(total).arg(in).arg(in + kLogPageSize);
}

WebReply preReply(const QString &title, const QString &text)
{
    return WebReply::html(QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                                         "</head><body><pre>%2</pre></body></html>\n")
                              .arg(title, htmlText(text)));
}

// Whether a profile address asks for `name`. The address carries the name in the form
// the clients give it (the same function builds it on both sides).
bool asksFor(const QString &name, const QString &asked)
{
    if (name.compare(asked, Qt::CaseInsensitive) == 0)
        return true;
    const QString addressForm = admin::defaultAddressName(name);
    return addressForm == asked || QUrl::fromPercentEncoding(addressForm.toUtf8()) == asked;
}

// The room a profile page is asked from. The page address carries only the name; the
// room is the one the asking address is in. An address in several rooms (people
// behind one router, or one person in two rooms) is told apart by the view its client
// announced just before, else by the room where the asked name is now, else where it
// has an account.
std::optional<int> askingRoom(const LogBook &log, const Store &store, const std::function<RoomServer *(int)> &room,
                              const QHostAddress &peer, const QString &asked)
{
    QList<int> in;
    for (const RoomInfo &r : store.rooms())
        if (const RoomServer *s = room(r.number); s && s->hasSessionFrom(peer))
            in << r.number;
    if (in.size() <= 1)
        return in.isEmpty() ? std::nullopt : std::optional<int>(in.front());
    const auto view = log.lastProfileView(plainAddress(peer).toString(), QDateTime::currentMSecsSinceEpoch());
    if (view && in.contains(view->first) && asksFor(view->second, asked))
        return view->first;
    for (const int number : in)
        for (const UserState *u : room(number)->users())
            if (asksFor(u->name, asked))
                return number;
    for (const int number : in)
        for (const Account &a : store.accounts(number))
            if (asksFor(a.name, asked))
                return number;
    return in.front();
}

QString profileText(LogBook &log, Store &store, std::optional<int> room, const QString &asked, bool countVisit)
{
    // The owner of the profile: a registered name (one profile in every room), else an
    // account of the asking room. Anybody else has counters in the room and no texts.
    std::optional<int> owner;
    QString name = asked;
    const auto names = store.registeredNames();
    for (auto it = names.begin(); it != names.end() && !owner; ++it)
        if (asksFor(it.key(), asked)) {
            owner = scope::EveryRoom;
            name = it.key();
        }
    if (!owner && room) {
        for (const Account &a : store.accounts(*room))
            if (asksFor(a.name, asked)) {
                owner = *room;
                name = a.name;
                break;
            }
    }
    std::optional<Profile> profile;
    if (owner)
        profile = log.profile(*owner, name);
    QStringList fields(16);
    int visits = 0;
    if (profile) {
        for (int i = 1; i < 16 && i < profile->fields.size(); ++i)
            fields[i] = profile->fields.at(i);
        visits = profile->visits;
        name = profile->name;
        if (countVisit) {
            log.countVisit(*owner, name);
            ++visits;
        }
    }
    // Counters: of the owner, or of a guest's name in the asking room; none without a room.
    const std::optional<int> counted = owner ? owner : room;
    int bans = 0;
    qint64 presence = 0, talk = 0;
    if (counted) {
        for (const Ban &b : store.bans())
            if ((*counted == scope::EveryRoom || b.room == *counted || b.room == 0) &&
                b.byName.compare(name, Qt::CaseInsensitive) != 0 && b.value.compare(name, Qt::CaseInsensitive) == 0)
                ++bans;
        presence = log.presenceSeconds(*counted, name, QDateTime::currentSecsSinceEpoch());
        talk = log.talkSeconds(*counted, name);
    }
    fields[3] = QString::number(visits);
    fields[4] = room::durationText(QString::number(presence), QStringLiteral("2"));
    fields[5] = room::durationText(QString::number(talk), QStringLiteral("2"));
    fields[6] = QString::number(bans);
    QString text;
    for (int i = 1; i <= 15; ++i)
        text += QStringLiteral("*En(%1)*").arg(i, 2, 10, QLatin1Char('0')) + fields[i];
    return text + QStringLiteral("*En(16)*");
}

} // namespace

int pageOffset(int in)
{
    return in <= 1 ? 0 : in;
}

QString historyPageText(const LogBook &log, int room, int in, qint64 nowSecs)
{
    // Addresses and machines as the room's user list shows them: opaque, and taken
    // back by a ban from the page.
    OpaqueIds &ids = opaqueIds();
    QStringList lines;
    lines << header(log.historyCount(room), in);
    for (const HistoryRow &r : log.history(room, pageOffset(in), kLogPageSize)) {
        const qint64 end = r.logoutAt > 0 ? r.logoutAt : nowSecs;
        lines << QStringLiteral("<0>%1<1>%2<2>%3<3>%4<4>%5<5>%6<6>%7<7>%8<8>%9<9>%10<10>")
                     .arg(r.id)
                     .arg(r.name, ids.conceal(OpaqueIds::Kind::Address, r.address))
                     .arg(r.country)
                     .arg(r.rank)
                     .arg(dateText(r.loginAt), dateText(r.logoutAt))
                     .arg(qMax<qint64>(0, end - r.loginAt))
                     .arg(ids.conceal(OpaqueIds::Kind::Machine, r.machine), ids.conceal(OpaqueIds::Kind::Bios, r.uuid));
    }
    return lines.join(QLatin1Char('\n'));
}

QString reportPageText(const LogBook &log, int room, int in)
{
    QStringList lines;
    lines << header(log.reportCount(room), in);
    for (const ReportRow &r : log.reports(room, pageOffset(in), kLogPageSize))
        lines << QStringLiteral("<1>%1<2>%2<3>%3<4>%4<5>")
                     .arg(r.administrator)
                     .arg(r.code)
                     .arg(r.appliedOn, dateText(r.at));
    return lines.join(QLatin1Char('\n'));
}

void registerAdminPages(WebServer &web, const QString &base, LogBook &log, Store &store,
                        std::function<RoomServer *(int)> room)
{
    auto logPage = [&log, room](bool report) {
        return [&log, room, report](const WebRequest &r) {
            bool ok = false;
            const int number = r.value(QStringLiteral("room")).toInt(&ok);
            RoomServer *server = ok ? room(number) : nullptr;
            if (!staffMayRead(server, r.peer, report ? page::Report : page::History))
                return WebReply::notFound();
            const int in = qMax(0, r.value(QStringLiteral("in")).toInt());
            return preReply(report ? QStringLiteral("report") : QStringLiteral("logs"),
                            report ? reportPageText(log, number, in)
                                   : historyPageText(log, number, in, QDateTime::currentSecsSinceEpoch()));
        };
    };
    web.addRoute(base + QStringLiteral("/getlogs.php"), logPage(false));
    web.addRoute(base + QStringLiteral("/getAlogs.php"), logPage(true));

    for (const bool first : {true, false}) {
        web.addRoute(
            base + (first ? QStringLiteral("/get-setting-color.php") : QStringLiteral("/get-setting-colorNo.php")),
            [&log, &store, room, first](const WebRequest &r) {
                const QString asked = r.value(QStringLiteral("name"));
                return preReply(QStringLiteral("profile"),
                                profileText(log, store, askingRoom(log, store, room, r.peer, asked), asked, first));
            });
    }
}

} // namespace tarnelo::service
