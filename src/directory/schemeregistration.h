#pragma once
#include <QString>

namespace tarnelo::directory {

// The URL scheme through which the directory starts the client: the system starts
// "tarnelo" from the directory's own folder with the whole room address as its only
// argument. Written at every start, so that moving the programs moves the handler.
struct SchemeRegistration {
    bool ok = false;
    QString handlerPath; // the client that receives the addresses
    QString entryPath;   // where the registration was written
    QString command;     // the command line the system runs
    QString error;
};

inline const QString kSchemeName = QStringLiteral("tarnelo");

// Windows: the per-user class keys "Software\Classes\tarnelo" with the URL Protocol
// marker and the open command. Elsewhere: a desktop entry "tarnelo.desktop" for
// "x-scheme-handler/tarnelo" in the user's applications folder, made the default
// handler in the user's mimeapps.list, and the desktop database refreshed where the
// tool exists.
SchemeRegistration registerUrlScheme(const QString &programDir);

// Building blocks, exposed for tests.
QString desktopEntryText(const QString &handlerPath);
// One argument of an Exec line: quoted (and escaped) only when it has characters the
// desktop entry format reserves; empty when it cannot be written at all.
QString execArgument(const QString &argument);
// `mimeapps` with `mimeType` handled by `desktopId` by default, everything else kept.
QString withDefaultHandler(const QString &mimeapps, const QString &mimeType, const QString &desktopId);

} // namespace tarnelo::directory
