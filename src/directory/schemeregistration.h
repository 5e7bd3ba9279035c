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
    bool kept = false; // the desktop's handler already started this client: nothing written
};

inline const QString kSchemeName = QStringLiteral("tarnelo");

// Windows: the per-user class keys "Software\Classes\tarnelo" with the URL Protocol
// marker and the open command. Elsewhere: when the desktop's handler for
// "x-scheme-handler/tarnelo" already starts this client (an installed package's entry,
// or ours from an earlier start), it is left as it is; otherwise a desktop entry
// "tarnelo.desktop" in the user's applications folder, made the default handler in the
// user's mimeapps.list, and the desktop database refreshed where the tool exists.
SchemeRegistration registerUrlScheme(const QString &programDir);

// Building blocks, exposed for tests.
QString desktopEntryText(const QString &handlerPath);
// One argument of an Exec line: quoted (and escaped) only when it has characters the
// desktop entry format reserves; empty when it cannot be written at all.
QString execArgument(const QString &argument);
// The desktop entry file that opens `mimeType` now, found as desktops find it: the
// first default of the mimeapps.list files (the user's and the system's configuration
// folders, then the applications folders), else the first entry of the applications
// folders that lists the type. Empty when there is none.
QString currentHandlerEntry(const QString &mimeType);
// The program that the Exec line of a desktop entry starts, as an absolute path (a bare
// name is looked up on PATH); empty when there is none.
QString entryProgram(const QString &entryText);
// `mimeapps` with `mimeType` handled by `desktopId` by default, everything else kept.
QString withDefaultHandler(const QString &mimeapps, const QString &mimeType, const QString &desktopId);

} // namespace tarnelo::directory
