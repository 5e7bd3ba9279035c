/*
 * Registers the web pages that staff and clients read. These are a room's login history and
 * administrator report, paged by an offset, and the profile of a name, in one variant that counts
 * the visit and one that does not. Every reply is a small HTML document whose text is escaped by
 * htmlText inside a pre block. Both log pages start with one header line, then one tagged line per
 * row. Profiles combine LogBook statistics with Store data and appear only for names that have a
 * password.
 */
#include "adminpages.h"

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

// Zero or a negative time gives an empty string, so a session that is still open shows no logout
// time.
QString dateText(qint64 secs)
{
    return secs > 0 ? QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

// For example, 75 rows at offset 20 give -SFILE0-75-SFILE1-20-SFILE2-(20 plus
// kLogPageSize)-SFILE3-, so the third number is where the next page begins.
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

QString profileText(LogBook &log, Store &store, const QString &asked, bool countVisit)
{
    // The address carries the name in the form the clients give it (the same function
    // builds it on both sides); the stored names are few. A profile shows only while its
    // name has a password of its own: a registered name or an account of some room.
    const auto owned = [&store](const QString &name) {
        if (store.registeredNamePassword(name))
            return true;
        const QList<RoomInfo> rooms = store.rooms();
        return std::any_of(rooms.begin(), rooms.end(),
                           [&](const RoomInfo &r) { return store.account(r.number, name).has_value(); });
    };
    // The first stored name that has a password and matches wins. A match is case-insensitive on
    // the name, exact on its address form, or exact on that form percent-decoded. Names without a
    // password are skipped before any comparison.
    std::optional<Profile> profile;
    for (const QString &name : log.profileNames()) {
        if (!owned(name))
            continue;
        const QString addressForm = admin::defaultAddressName(name);
        if (name.compare(asked, Qt::CaseInsensitive) == 0 || addressForm == asked ||
            QUrl::fromPercentEncoding(addressForm.toUtf8()) == asked) {
            profile = log.profile(name);
            break;
        }
    }
    // Sixteen slots, with slot 0 never written, so the loop below numbers fields 1 to 15 directly.
    // Without a profile every slot stays empty and the asked name is used for the statistics.
    QStringList fields(16);
    int visits = 0;
    QString name = asked;
    if (profile) {
        for (int i = 1; i < 16 && i < profile->fields.size(); ++i)
            fields[i] = profile->fields.at(i);
        visits = profile->visits;
        name = profile->name;
        // Only the first route counts the visit, and the shown count adds it without reading the
        // LogBook again.
        if (countVisit) {
            log.countVisit(name);
            ++visits;
        }
    }
    int bans = 0;
    // Counts bans whose value is this name, leaving out those the same name placed itself.
    for (const Ban &b : store.bans())
        if (b.byName.compare(name, Qt::CaseInsensitive) != 0 && b.value.compare(name, Qt::CaseInsensitive) == 0)
            ++bans;
    fields[3] = QString::number(visits);
    fields[4] = room::durationText(QString::number(log.presenceSeconds(name, QDateTime::currentSecsSinceEpoch())), QStringLiteral("2"));
    fields[5] = room::durationText(QString::number(log.talkSeconds(name)), QStringLiteral("2"));
    fields[6] = QString::number(bans);
    QString text;
    // Each field follows a tag with its two-digit number, from *En(01)* to *En(15)*, and *En(16)*
    // closes the text. Fields 3 to 6 are always filled, even without a profile.
    for (int i = 1; i <= 15; ++i)
        text += QStringLiteral("*En(%1)*").arg(i, 2, 10, QLatin1Char('0')) + fields[i];
    return text + QStringLiteral("*En(16)*");
}

} // namespace

// Offsets 0 and 1 both start at the first row, and a larger value is passed on unchanged.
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
        // A session with no logout counts up to nowSecs: a login at 1000 with now 1600 gives 600
        // seconds. qMax stops a clock step backwards from producing a negative length.
        const qint64 end = r.logoutAt > 0 ? r.logoutAt : nowSecs;
        lines << QStringLiteral("<0>%1<1>%2<2>%3<3>%4<4>%5<5>%6<6>%7<7>%8<8>%9<9>%10<10>")
                     .arg(r.id)
                     .arg(r.name, ids.conceal(OpaqueIds::Kind::Address, r.address))
                     .arg(r.country)
                     .arg(r.rank)
                     .arg(dateText(r.loginAt), dateText(r.logoutAt))
                     .arg(qMax<qint64>(0, end - r.loginAt))
                     .arg(ids.conceal(OpaqueIds::Kind::Machine, r.machine),
                          ids.conceal(OpaqueIds::Kind::Bios, r.uuid));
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
    // Builds one handler per page kind. The routes hold references to the LogBook, so it must
    // outlive them. A room value that is not a number passes a null server to staffMayRead, and a
    // refusal answers as not found.
    auto logPage = [&log, room](bool report) {
        return [&log, room, report](const WebRequest &r) {
            bool ok = false;
            const int number = r.value(QStringLiteral("room")).toInt(&ok);
            RoomServer *server = ok ? room(number) : nullptr;
            if (!staffMayRead(server, r.peer, report ? page::Report : page::History))
                return WebReply::notFound();
            // A negative or unparsable offset becomes 0.
            const int in = qMax(0, r.value(QStringLiteral("in")).toInt());
            return preReply(report ? QStringLiteral("report") : QStringLiteral("logs"),
                            report ? reportPageText(log, number, in)
                                   : historyPageText(log, number, in, QDateTime::currentSecsSinceEpoch()));
        };
    };
    web.addRoute(base + QStringLiteral("/getlogs.php"), logPage(false));
    web.addRoute(base + QStringLiteral("/getAlogs.php"), logPage(true));

    // Two routes share one handler, and only the first counts the visit.
    for (const bool first : {true, false}) {
        web.addRoute(
            base + (first ? QStringLiteral("/get-setting-color.php") : QStringLiteral("/get-setting-colorNo.php")),
            [&log, &store, first](const WebRequest &r) {
                return preReply(QStringLiteral("profile"),
                                profileText(log, store, r.value(QStringLiteral("name")), first));
            });
    }
}

} // namespace tarnelo::service
