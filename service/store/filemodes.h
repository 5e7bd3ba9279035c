#pragma once
// The service's files are secrets: the database holds the account and room passwords
// as typed (the staff read them back on the administration pages), and the picture
// folders hold what users shared with their room only. Whatever umask the service or
// the command line is started with, what it creates is for its own user and group:
// folders 0750, the database, its journal and its backups 0640. A database found
// readable by everybody (made by an older version, or copied in by hand) is tightened
// when it is opened, and the service says so.
#include <QByteArray>
#include <QString>

namespace tarnelo::service {

inline constexpr unsigned kPrivateFolderMode = 0750;
inline constexpr unsigned kPrivateFileMode = 0640;

// Creates the folder and any missing parents with kPrivateFolderMode. With `tighten`,
// an existing folder that others may enter loses those rights (only for folders that
// are the service's own, never for a parent such as /tmp).
bool makePrivateFolder(const QString &path, bool tighten, QString *error = nullptr);

// Before the database is opened: a missing file is created empty with
// kPrivateFileMode (SQLite gives its journal files the mode of the database); an
// existing one, and its journal files, lose the rights of others, with a warning.
bool prepareDatabaseFile(const QString &path, QString *error = nullptr);

// Writes a new file with kPrivateFileMode (replacing nothing: false if it exists).
bool writePrivateFile(const QString &path, const QByteArray &data);

// Creates an empty file with kPrivateFileMode for something else to fill (a backup);
// false when it exists already or cannot be made.
bool createPrivateFile(const QString &path, QString *error = nullptr);

} // namespace tarnelo::service
