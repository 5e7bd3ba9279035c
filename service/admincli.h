#pragma once
// The command line that runs rooms without touching SQL:
//   tarnelo-service [--db PATH] room add NUMBER [--port P] [--name-ar TEXT] [--name-en TEXT] [--capacity N]
//   ... room list | room del NUMBER | room set NUMBER SLOT VALUE | room password NUMBER RANK [PASSWORD]
//   ... account add ROOM NAME PASSWORD RANK [--privileges P] [--lock MACHINE|add] [--badge N]
//   ... account del ROOM NAME | account list ROOM
//   ... name add NAME PASSWORD | name del NAME
//   ... ban add ROOM name|machine|address VALUE [--minutes N] [--reason TEXT]  (ROOM 0: the whole program)
//   ... ban del ID | ban list [ROOM]
//   ... list | help
#include <QStringList>
#include <QTextStream>

namespace tarnelo::service {

bool isAdminCommand(const QString &word);
// Runs one command on the database; the exit code of the program.
int runAdmin(const QString &dbPath, const QStringList &args, QTextStream &out, QTextStream &err);
QString usage();

} // namespace tarnelo::service
