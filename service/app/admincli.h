#pragma once
// The command line that runs rooms without touching SQL:
//   tarnelo-service [--db PATH] room add NUMBER [--port P] [--name-ar TEXT] [--name-en TEXT] [--capacity N]
//   ... room list | room del NUMBER | room set NUMBER SLOT VALUE | room password NUMBER RANK [PASSWORD]
//   ... account add ROOM NAME PASSWORD RANK [--privileges P] [--lock MACHINE|add] [--badge N]
//   ... account del ROOM NAME | account list ROOM
//   ... name add NAME PASSWORD | name del NAME
//   ... ban add ROOM name|machine|address VALUE [--minutes N] [--reason TEXT]  (ROOM 0: the whole program)
//   ... ban del ID | ban list [ROOM]
//   ... list | help | backup FILE
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tarnelo::service {

// The database a command works on.
struct AdminDatabase {
    QString path;
    bool named = false; // given with --db, rather than the caller's default one
};

bool isAdminCommand(const QString &word);
// Commands that only show what is stored (the lists). They never create or change a
// database: a missing file is an error.
bool isReadOnlyCommand(const QStringList &args);
// The database of the service the Debian package installs; TARNELO_PACKAGED_DB names
// another file (for tests).
QString packagedDbPath();
// Runs one command on the database; the exit code of the program. Every command that
// uses a database says which one, on `err`.
int runAdmin(const AdminDatabase &db, const QStringList &args, QTextStream &out, QTextStream &err);
QString usage();

} // namespace tarnelo::service
