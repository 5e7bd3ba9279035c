/*
 * Carries out the service's administration commands on the Store database and returns the
 * program's exit code. runAdmin first names the database on err. It refuses list commands when the
 * file is missing, so none is created, and makes the folder for writing commands on the default
 * database. Directory commands are handed off before any option parsing. The rest are split by
 * parse into words and known options, and the Store is opened read-only or writable as
 * isReadOnlyCommand decides. The first word then picks a branch, and every path returns 0 on
 * success or 2 after printing the reason on err.
 */
#include "admincli.h"

#include "directorypages.h"
#include "filemodes.h"

#include "records.h"
#include "store.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace tarnelo::service {

namespace {

// Splits "--key value" options off the positional words.
struct Parsed {
    QStringList words;
    QMap<QString, QString> options;
    // Set at the first bad option; words and options are then incomplete, and runAdmin stops on
    // it.
    QString error;
};

// Options may stand anywhere among the words. For example, room add 5 --port 15005 gives the words
// room, add and 5 and the option port = 15005.
Parsed parse(const QStringList &args, const QStringList &known)
{
    Parsed p;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            const QString key = a.mid(2);
            // An option needs a name in known and a following word, so a trailing --port ends in
            // an error. A repeated option keeps its last value, because QMap::insert replaces the
            // earlier one.
            if (!known.contains(key) || i + 1 >= args.size()) {
                p.error = QStringLiteral("unknown or incomplete option %1").arg(a);
                return p;
            }
            p.options.insert(key, args[++i]);
        } else {
            p.words << a;
        }
    }
    return p;
}

bool toInt(const QString &text, int &value, int low, int high)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

QString when(qint64 secs)
{
    // Zero means no expiry and prints as never; any other time prints in ISO 8601.
    return secs ? QDateTime::fromSecsSinceEpoch(secs).toString(Qt::ISODate) : QStringLiteral("never");
}

void printRoom(const RoomInfo &r, QTextStream &out)
{
    // A control port of 0 prints as any. The voice port shown is the room number plus 2500, so
    // room 1 shows 2501.
    out << "room " << r.number << " control "
        << (r.controlPort ? QString::number(r.controlPort) : QStringLiteral("any")) << " voice " << r.number + 2500
        << " name \"" << r.settings.value(0) << "\" / \"" << r.settings.value(1) << "\"\n";
}

} // namespace

bool isAdminCommand(const QString &word)
{
    // Built once. Directory commands count as admin commands too.
    static const QStringList words{QStringLiteral("room"),  QStringLiteral("account"), QStringLiteral("name"),
                                   QStringLiteral("ban"),   QStringLiteral("list"),    QStringLiteral("help"),
                                   QStringLiteral("backup")};
    return words.contains(word) || isDirectoryCommand(word);
}

bool isReadOnlyCommand(const QStringList &args)
{
    // An option is dropped together with the word after it, so room --port 5 list leaves room and
    // list and counts as read-only.
    QStringList words;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("--")))
            ++i; // an option and its value
        else
            words << args[i];
    }
    const QString cmd = words.value(0), sub = words.value(1);
    // A bare list is read-only only when it stands alone.
    if (cmd == QLatin1String("list"))
        return words.size() == 1;
    // Any room, account, ban or directory command whose second word is list counts, whatever
    // follows it. The word count is checked later.
    return sub == QLatin1String("list") && (cmd == QLatin1String("room") || cmd == QLatin1String("account") ||
                                            cmd == QLatin1String("ban") || isDirectoryCommand(cmd));
}

QString packagedDbPath()
{
    // An empty variable counts the same as an unset one.
    const QString overridden = qEnvironmentVariable("TARNELO_PACKAGED_DB");
    return overridden.isEmpty() ? QStringLiteral("/var/lib/tarnelo/tarnelo-service.db") : overridden;
}

QString usage()
{
    // Joins three pieces: the service's own options and commands, the text from directoryUsage,
    // and an example of running a room for real.
    return QStringLiteral(
               "usage: tarnelo-service [--listen ADDRESS] [--web-port N] [--db PATH] [--room NUMBER[:PORT]]...\n"
               "                       [--demo] [--bots N] [--rate R] [--idle-timeout SECONDS]\n"
               "                       [--write-limit BYTES] [--bot-speech MS] [--line-rate BURST:PER_SECOND]\n"
               "                       [--picture-limits N:BYTES:TOTAL] [--cert FILE --key FILE]\n"
               "                       [--sessions-per-address N] [--password-tries FREE:LOCK:SECONDS]\n"
               "                       [--upload-limits N:TOTAL[:RATE[:GRACE]]] [--frame-memory BYTES:TOTAL]\n"
               "                       [--login-rate B:R[:WAIT]] [--login-records N] [--prelogin N:SECONDS]\n"
               "                       [--web-requests N:SECONDS] [--plain-relay]\n"
               "       tarnelo-service --version\n"
               "       tarnelo-service [--db PATH] COMMAND\n"
               "options:\n"
               "  --listen ADDRESS     where every port listens (default 127.0.0.1; 0.0.0.0: the network)\n"
               "  --web-port N         port of the web pages (0: any free port)\n"
               "  --db PATH            the database (default ~/.local/share/tarnelo-service/tarnelo-service.db;\n"
               "                       the list commands only read an existing one and create none)\n"
               "  --room NUMBER[:PORT] run this room on this control port (added when new; 0: any free\n"
               "                       port); its voice port is NUMBER + 2500. Repeat for more rooms\n"
               "  --cert FILE --key FILE  the web pages over HTTPS\n"
               "  --demo               the demo room 1 (ports 15001, 2501, 8380) with scripted users\n"
               "  --bots N --rate R    N scripted users (6 with --demo) who write R public messages a\n"
               "                       minute together (default 4), besides coming, going and\n"
               "                       changing status and avatar\n"
               "  --bot-speech MS      the first scripted user takes the microphone after pauses of\n"
               "                       about MS and speaks (the demo: every 45 s or so)\n"
               "  --line-rate B:R      each connection may write B lines of one kind at once and R a\n"
               "                       second after that (default 20:3; 0 for no limit); beyond it\n"
               "                       lines are dropped and a persistent flooder is disconnected\n"
               "  --picture-limits N:BYTES:TOTAL  pictures and bytes one address may upload an hour\n"
               "                       (default 30:41943040) and bytes of all pictures (default\n"
               "                       524288000; the oldest go first)\n"
               "  --sessions-per-address N  users of one room from one address (default 8; room\n"
               "                       owners aside; 0: any number); more get \"room full\". Scripted\n"
               "                       users (--bots) come from the service's address and add to it\n"
               "  --password-tries F:L:S  after F wrong passwords from one address each further one\n"
               "                       waits (1 s, then twice as long each time) before it is\n"
               "                       checked; after L the address's passwords are refused for S\n"
               "                       seconds (default 3:10:900; 0 turns it off). Other addresses\n"
               "                       and logins without a password are not affected\n"
               "  --upload-limits N:TOTAL[:RATE[:GRACE]]  uploads read at once from one address and in\n"
               "                       all (default 4:32); bodies are read only from addresses with a\n"
               "                       session. A body that brings less than RATE bytes a second after\n"
               "                       GRACE seconds is cut off (default 4096:3; RATE 0: no minimum).\n"
               "                       When all places are taken, an address holding fewer gets the\n"
               "                       place of the slowest body of the address holding the most\n"
               "  --frame-memory BYTES:TOTAL  webcam frames held for one address and in all (default\n"
               "                       16777216:268435456); over it the oldest frames go first\n"
               "  --login-rate B:R[:WAIT]  logins from one address: B at once, then R a second (default\n"
               "                       10:0.2:10); a login past that waits for its turn, one that\n"
               "                       would wait over WAIT seconds gets \"room full\". Owners (rank 6\n"
               "                       and up, by their checked password) never wait; 0 turns it off\n"
               "  --login-records N    login records (login history, room log) of one address a\n"
               "                       minute (default 30; 0: no bound); the rest are counted in the\n"
               "                       service's log instead\n"
               "  --prelogin N:SECONDS  connections from one address that have not logged in yet\n"
               "                       (default 4:20): more are closed at once; each has SECONDS\n"
               "                       from its connection to log in (0: no limit)\n"
               "  --web-requests N:SECONDS  web requests from one address not complete yet (default\n"
               "                       16:15) and the time a request has from its connection\n"
               "  --plain-relay        relay every line a client writes about the room to every\n"
               "                       client of the room, the sender included, exactly as written:\n"
               "                       no room or sender checks, no narrowing to the people a line\n"
               "                       names, no rewriting, real machine values in the user list.\n"
               "                       The service still answers logins, keep-alives, raised hands,\n"
               "                       passwords and pages and relays voice. Without it the service\n"
               "                       checks, narrows and rewrites what it relays\n"
               "commands:\n"
               "  room add NUMBER [--port P] [--name-ar TEXT] [--name-en TEXT] [--capacity N]\n"
               "  room list | room del NUMBER\n"
               "  room set NUMBER SLOT VALUE        (setting slot 0..52; colours may be given as #RRGGBB)\n"
               "  room password NUMBER RANK [PASSWORD]   (a shared password that grants RANK; none removes it)\n"
               "  account add ROOM NAME PASSWORD RANK [--privileges 15CHARS] [--lock MACHINE|add] [--badge 0..7]\n"
               "  account del ROOM NAME | account list ROOM\n"
               "  name add NAME PASSWORD | name del NAME    (registered names, protected in every room)\n"
               "  ban add ROOM name|machine|address VALUE [--minutes N] [--reason TEXT]   (ROOM 0: whole program)\n"
               "  ban del ID | ban list [ROOM]\n"
               "  list\n"
               "  backup FILE       a copy of the whole database in the new FILE, while the service runs;\n"
               "                    like the database it is readable by its owner and group only (0640)\n") +
           directoryUsage() +
           QStringLiteral("running a room for real:\n"
                          "  tarnelo-service --listen 0.0.0.0 --web-port 8443 --room 1:15001 --cert CERT --key KEY\n"
                          "  tarnelo-service account add 1 Owner PASSWORD 6\n"
                          "  Users open tarnelo:Room_11Room_215001Room_3 with a tarnelo.ini that names this host.\n"
                          "  The Debian package runs the service under systemd (tarnelo-service.service) as the\n"
                          "  user tarnelo, with the options in /etc/tarnelo/tarnelo-service.conf and the database\n"
                          "  /var/lib/tarnelo/tarnelo-service.db (commands: runuser -u tarnelo -- tarnelo-service\n"
                          "  --db /var/lib/tarnelo/tarnelo-service.db COMMAND).\n");
}

namespace {

// Says which database a command uses, and points at the packaged service's one when
// the caller named none: the usual mistake is to list the rooms of an empty database
// under one's own home while the real ones live there.
void announceDatabase(const AdminDatabase &db, QTextStream &err)
{
    err << "tarnelo-service: database " << db.path;
    const QString packaged = packagedDbPath();
    if (!db.named) {
        err << " (no --db given";
        // The hint appears only when the packaged file exists and its absolute path differs from
        // the one in use. A database named with --db gets no hint at all.
        if (QFileInfo(packaged).isFile() &&
            QFileInfo(packaged).absoluteFilePath() != QFileInfo(db.path).absoluteFilePath())
            err << "; the installed service's database is " << packaged << ": use --db " << packaged;
        err << ")";
    }
    err << "\n";
    err.flush();
}

} // namespace

int runAdmin(const AdminDatabase &db, const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString &dbPath = db.path;
    // help is decided on the raw arguments. With no arguments, or help first, nothing is announced
    // and no file is checked.
    const bool help = args.isEmpty() || args.value(0) == QLatin1String("help");
    const bool readOnly = isReadOnlyCommand(args);
    if (!help) {
        announceDatabase(db, err);
        // A list command on a missing file stops here with code 2, before the Store opens
        // anything. It points at the packaged database if that file exists.
        if (readOnly && !QFileInfo(dbPath).isFile()) {
            err << "tarnelo-service: no database at " << dbPath << " (nothing was created)";
            if (!db.named && QFileInfo(packagedDbPath()).isFile())
                err << "; use --db " << packagedDbPath();
            err << "\n";
            err.flush();
            return 2;
        }
        // A command that writes may start the caller's own database, folder and all.
        if (!readOnly && !db.named)
            makePrivateFolder(QFileInfo(dbPath).absolutePath(), false);
        // Directory commands leave before parse, whose list of known options would reject their
        // own. They receive the read-only decision made above.
        if (isDirectoryCommand(args.value(0)))
            return runDirectoryCommand(dbPath, args, out, err, readOnly);
    }
    // Every option name these commands take; any other option fails the whole command.
    const Parsed p = parse(args, {QStringLiteral("port"), QStringLiteral("name-ar"), QStringLiteral("name-en"),
                                  QStringLiteral("capacity"), QStringLiteral("privileges"), QStringLiteral("lock"),
                                  QStringLiteral("badge"), QStringLiteral("minutes"), QStringLiteral("reason")});
    // Every error leaves through here: one flushed line on err and exit code 2.
    auto fail = [&err](const QString &why) {
        err << "tarnelo-service: " << why << "\n";
        err.flush();
        return 2;
    };
    if (!p.error.isEmpty())
        return fail(p.error);
    const QStringList &w = p.words;
    // Arguments made only of options leave no words, so they too get the help text, after the
    // database was announced.
    if (w.isEmpty() || w[0] == QLatin1String("help")) {
        out << usage();
        return 0;
    }
    // Refuses a missing database before the Store opens the path for writing.
    if (w.value(0) == QLatin1String("backup") && !QFileInfo(dbPath).isFile())
        return fail(QStringLiteral("no database at %1 (nothing was created)").arg(dbPath));
    Store store;
    QString error;
    // List commands open the database read-only; every other command opens it writable.
    if (!(readOnly ? store.openReadOnly(dbPath, &error) : store.open(dbPath, &error)))
        return fail(error);
    // A false result with no error text from the Store is reported as not found. Otherwise the
    // Store's own message is shown.
    auto done = [&](bool ok) {
        if (!ok)
            return fail(store.lastError().isEmpty() ? QStringLiteral("not found") : store.lastError());
        out << "ok\n";
        return 0;
    };
    const QString cmd = w.value(0), sub = w.value(1);
    // Shared outputs of toInt for the branches below; each branch checks its own range.
    int room = 0, rank = 0, slotIndex = 0;

    if (cmd == QLatin1String("room")) {
        if (sub == QLatin1String("list") && w.size() == 2) {
            for (const RoomInfo &r : store.rooms())
                printRoom(r, out);
            return 0;
        }
        // The upper bound keeps the voice port inside 65535: 63035 + 2500 = 65535.
        if (!toInt(w.value(2), room, 1, 63035))
            return fail(QStringLiteral("a room number is 1..63035 (its voice port is room + 2500)"));
        if (sub == QLatin1String("add") && w.size() == 3) {
            int port = 0, capacity = 0;
            // Without --port the port stays 0, which the listings print as any.
            if (p.options.contains(QStringLiteral("port")) &&
                !toInt(p.options.value(QStringLiteral("port")), port, 0, 65535))
                return fail(QStringLiteral("bad --port"));
            QMap<int, QString> settings;
            if (p.options.contains(QStringLiteral("name-ar")))
                settings.insert(slot::NameArabic, p.options.value(QStringLiteral("name-ar")));
            if (p.options.contains(QStringLiteral("name-en")))
                settings.insert(slot::NameEnglish, p.options.value(QStringLiteral("name-en")));
            if (p.options.contains(QStringLiteral("capacity"))) {
                if (!toInt(p.options.value(QStringLiteral("capacity")), capacity, 0, 100000))
                    return fail(QStringLiteral("bad --capacity"));
                settings.insert(slot::Capacity, QString::number(capacity));
            }
            // Checked before adding, so a second add of the same number fails with this message.
            if (store.room(room))
                return fail(QStringLiteral("room %1 exists already").arg(room));
            return done(store.addRoom(room, quint16(port), settings));
        }
        // Every later room subcommand needs the room to exist.
        if (!store.room(room))
            return fail(QStringLiteral("no room %1").arg(room));
        if (sub == QLatin1String("del") && w.size() == 3)
            return done(store.removeRoom(room));
        if (sub == QLatin1String("set") && w.size() == 5) {
            if (!toInt(w[3], slotIndex, 0, kSettingSlots - 1))
                return fail(QStringLiteral("a setting slot is 0..%1").arg(kSettingSlots - 1));
            QString value = w[4];
            // The welcome text keeps its line breaks as carriage returns, so Hi\nthere becomes
            // Hi\rthere before encodeWelcome. Text that already contains \r keeps its \n
            // unchanged.
            if (slotIndex == slot::Welcome) {
                if (!value.contains(QLatin1Char('\r')))
                    value.replace(QLatin1Char('\n'), QLatin1Char('\r'));
                value = encodeWelcome(value);
            } else {
                // Other slots hold a single line, so both break characters become spaces. Slots 14
                // to 18 also go through colourTextFromHtml, which the help text ties to #RRGGBB
                // colours.
                value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                if (slotIndex >= 14 && slotIndex <= 18)
                    value = colourTextFromHtml(value);
            }
            return done(store.setSettings(room, {{slotIndex, value}}));
        }
        // With four words, w.value(4) is empty, which the help text describes as removing the
        // rank's shared password.
        if (sub == QLatin1String("password") && (w.size() == 4 || w.size() == 5)) {
            if (!toInt(w[3], rank, 1, 9))
                return fail(QStringLiteral("a rank is 1..9"));
            return done(store.setRoomPassword(room, rank, w.value(4)));
        }
    } else if (cmd == QLatin1String("account")) {
        // An out-of-range number and an unknown room give the same message.
        if (!toInt(w.value(2), room, 1, 63035) || !store.room(room))
            return fail(QStringLiteral("no such room"));
        if (sub == QLatin1String("add") && w.size() == 6) {
            if (!toInt(w[5], rank, 1, 9))
                return fail(QStringLiteral("a rank is 1..9"));
            Account a;
            a.room = room;
            a.name = w[3];
            a.password = w[4];
            a.rank = rank;
            // Without --privileges the rank's default is used. Either way the string must have
            // exactly 15 characters.
            a.privileges = p.options.value(QStringLiteral("privileges"), defaultPrivileges(rank));
            if (a.privileges.size() != 15)
                return fail(QStringLiteral("a privilege string has 15 characters"));
            const QString lock = p.options.value(QStringLiteral("lock"));
            // --lock add is stored as add hdd. Any other value is stored unchanged, and it is
            // empty when the option is absent.
            a.machineLock = lock == QLatin1String("add") ? QStringLiteral("add hdd") : lock;
            if (p.options.contains(QStringLiteral("badge")) &&
                !toInt(p.options.value(QStringLiteral("badge")), a.badge, 0, 7))
                return fail(QStringLiteral("a badge is 0..7"));
            return done(store.addAccount(a));
        }
        if (sub == QLatin1String("del") && w.size() == 4)
            return done(store.removeAccount(room, w[3]));
        if (sub == QLatin1String("list") && w.size() == 3) {
            for (const Account &a : store.accounts(room))
                out << "account " << a.id << " " << a.name << " rank " << a.rank << " privileges \"" << a.privileges
                    << "\" lock \"" << a.machineLock << "\" badge " << a.badge << "\n";
            return 0;
        }
    } else if (cmd == QLatin1String("name")) {
        if (sub == QLatin1String("add") && w.size() == 4)
            return done(store.setRegisteredName(w[2], w[3]));
        if (sub == QLatin1String("del") && w.size() == 3)
            return done(store.removeRegisteredName(w[2]));
    } else if (cmd == QLatin1String("ban")) {
        if (sub == QLatin1String("add") && w.size() == 5) {
            // Unlike the other commands, room 0 is accepted here and skips the existence check,
            // since it bans from the whole program.
            if (!toInt(w[2], room, 0, 63035) || (room != 0 && !store.room(room)))
                return fail(QStringLiteral("no such room (0 bans from the whole program)"));
            const auto kind = banKindFromText(w[3]);
            if (!kind)
                return fail(QStringLiteral("a ban is by name, machine or address"));
            Ban b;
            b.room = room;
            b.kind = *kind;
            b.value = w[4];
            b.reason = p.options.value(QStringLiteral("reason"));
            // The profile page's ban count skips bans whose placer matches the banned name, so
            // this fixed placer keeps these bans counted.
            b.byName = QStringLiteral("admin");
            int minutes = 0;
            if (p.options.contains(QStringLiteral("minutes"))) {
                if (!toInt(p.options.value(QStringLiteral("minutes")), minutes, 1, 100000000))
                    return fail(QStringLiteral("bad --minutes"));
                // Computed in qint64: the largest allowed value, 100000000 minutes, is 6000000000
                // seconds, beyond a 32-bit int. Without --minutes, expires keeps the Ban's
                // default.
                b.expires = QDateTime::currentSecsSinceEpoch() + qint64(minutes) * 60;
            }
            const qint64 id = store.addBan(b);
            // addBan returns the new id, and 0 means it failed.
            if (!id)
                return fail(store.lastError());
            out << "ban " << id << "\n";
            return 0;
        }
        if (sub == QLatin1String("del") && w.size() == 3) {
            bool ok = false;
            // Text that is not a number fails before the Store is asked.
            const qint64 id = w[2].toLongLong(&ok);
            return ok ? done(store.removeBan(id)) : fail(QStringLiteral("bad ban id"));
        }
        // Two words list every ban. A third word, including 0, lists only the bans of that room.
        if (sub == QLatin1String("list") && w.size() <= 3) {
            std::optional<int> only;
            if (w.size() == 3) {
                if (!toInt(w[2], room, 0, 63035))
                    return fail(QStringLiteral("bad room"));
                only = room;
            }
            for (const Ban &b : store.bans(only))
                out << "ban " << b.id << " room " << b.room << " " << banKindText(b.kind) << " " << b.value << " until "
                    << when(b.expires) << (b.reason.isEmpty() ? QString() : QStringLiteral(" reason ") + b.reason)
                    << "\n";
            return 0;
        }
    } else if (cmd == QLatin1String("backup") && w.size() == 2) {
        return done(store.backupTo(w[1]));
    } else if (cmd == QLatin1String("list") && w.size() == 1) {
        // Prints every room with its shared passwords and with its accounts and their passwords.
        // Then come the registered names without their passwords, and every ban without its
        // reason.
        for (const RoomInfo &r : store.rooms()) {
            printRoom(r, out);
            const auto passwords = store.roomPasswords(r.number);
            for (auto it = passwords.begin(); it != passwords.end(); ++it)
                out << "  room password for rank " << it.key() << ": " << it.value() << "\n";
            for (const Account &a : store.accounts(r.number))
                out << "  account " << a.name << " rank " << a.rank << " password " << a.password << "\n";
        }
        const auto names = store.registeredNames();
        for (auto it = names.begin(); it != names.end(); ++it)
            out << "registered name " << it.key() << "\n";
        for (const Ban &b : store.bans())
            out << "ban " << b.id << " room " << b.room << " " << banKindText(b.kind) << " " << b.value << " until "
                << when(b.expires) << "\n";
        return 0;
    }
    // Reached by any unknown word, and by a known command with the wrong number of words.
    return fail(QStringLiteral("unknown command; see \"tarnelo-service help\""));
}

} // namespace tarnelo::service
