/*
 * Registers the program as the handler of its URL scheme, through the per-user registry class key
 * on Windows and through desktop entries and mimeapps.list files elsewhere. On the desktop side,
 * registerUrlScheme first asks currentHandlerEntry which entry opens the scheme now, and asks
 * entryProgram which program that entry starts; when it is this client, nothing is written.
 * Otherwise it writes the entry built by desktopEntryText, whose Exec line comes from
 * execArgument, and rewrites the user's mimeapps.list through withDefaultHandler and setInGroup.
 * The parsers groupValue, listValue and readFile serve both the lookup and the rewrite, and
 * entryProgram undoes the escaping that execArgument applies.
 */
#include "schemeregistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace tarnelo::directory {

namespace {

// The file name of our entry in the applications folder; as a desktop id it is also the value
// written into mimeapps.list.
const QString kDesktopId = QStringLiteral("tarnelo.desktop");
const QString kMimeType = QStringLiteral("x-scheme-handler/tarnelo");

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves the old file as it was; false when the file cannot be opened or committed.
[[maybe_unused]] bool writeWhole(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    return file.commit();
}

// Sets `key=value` in `[group]`, adding the group or the key where missing.
QStringList setInGroup(QStringList lines, const QString &group, const QString &key, const QString &value)
{
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    // start stays -1 until the header line is found; only the first header with that name is used.
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == header) {
            start = i;
            break;
        }
    const QString entry = key + QLatin1Char('=') + value;
    if (start < 0) {
        // A missing group goes at the end: trailing blank lines are dropped, one blank line
        // separates it from earlier text, and an empty input gets no leading blank line.
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(header);
        lines.append(entry);
        return lines;
    }
    // The group runs up to the next line that starts with '[' after trimming, or to the end of the
    // list.
    qsizetype end = start + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(QLatin1Char('[')))
        ++end;
    bool replaced = false;
    // The first line whose key matches takes the new entry; later duplicates are removed, with i
    // and end stepped back so the next line is not skipped and the range shrinks with the list.
    for (qsizetype i = start + 1; i < end; ++i) {
        const QString line = lines[i].trimmed();
        if (line.section(QLatin1Char('='), 0, 0).trimmed() == key) {
            if (!replaced) {
                lines[i] = entry;
                replaced = true;
            } else {
                lines.removeAt(i);
                --i;
                --end;
            }
        }
    }
    // A new key goes after the group's last non-blank line, keeping the blank line before the next
    // group. Example: ["[A]", "x=1", "", "[B]"] with y=2 in A gives end 3, at 2, and ["[A]",
    // "x=1", "y=2", "", "[B]"].
    if (!replaced) {
        qsizetype at = end;
        while (at > start + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, entry);
    }
    return lines;
}

// The value of `key` in `[group]` of an INI-like text (desktop entries, mimeapps.list);
// null when missing.
QString groupValue(const QString &text, const QString &group, const QString &key)
{
    // Both Windows and Unix line endings split into lines; the static expression is built once.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n"));
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    for (const QString &raw : text.split(lineEnd)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each header line switches the scan in or out of the wanted group, so keys before any
            // header or in other groups are never read.
            inGroup = line == header;
            continue;
        }
        // The first matching key wins; section(…, 1) keeps everything after the first '=', so a
        // value may itself contain '='.
        if (inGroup && line.section(QLatin1Char('='), 0, 0).trimmed() == key)
            return line.section(QLatin1Char('='), 1).trimmed();
    }
    return {};
}

// Splits a ';'-separated value into trimmed items; for example " a.desktop; ;b.desktop;" gives
// "a.desktop" and "b.desktop".
QStringList listValue(const QString &value)
{
    QStringList items = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString &item : items)
        item = item.trimmed();
    // Drops the items that were only blanks, which SkipEmptyParts alone keeps.
    items.removeAll(QString());
    return items;
}

// The whole file decoded as UTF-8, or an empty string when it cannot be opened, so a missing file
// and an empty one look the same to callers.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The entry file of a desktop id in the applications folders, the user's first; an
// entry marked Hidden hides the system's entries of the same id.
QString findEntry(const QStringList &appDirs, const QString &desktopId)
{
    // Only the first folder that holds the id counts: a Hidden entry there ends the search with an
    // empty result rather than falling through to later folders.
    for (const QString &dir : appDirs) {
        const QString path = QDir(dir).filePath(desktopId);
        if (!QFileInfo(path).isFile())
            continue;
        if (groupValue(readFile(path), QStringLiteral("Desktop Entry"), QStringLiteral("Hidden")) ==
            QLatin1String("true"))
            return {};
        return path;
    }
    return {};
}

} // namespace

QString currentHandlerEntry(const QString &mimeType)
{
    // The applications folders in QStandardPaths order, the writable location first; they are also
    // the search path handed to findEntry.
    const QStringList appDirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    QStringList lists;
    // Candidate lists in lookup order: each configuration folder's mimeapps.list, then the one in
    // each applications folder.
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << QDir(dir).filePath(QStringLiteral("mimeapps.list"));
    for (const QString &dir : appDirs)
        lists << QDir(dir).filePath(QStringLiteral("mimeapps.list"));

    // Ids named under Removed Associations; a list's removals only affect lists read after it,
    // since its own defaults are checked before they are added.
    QStringList removed;
    for (const QString &list : lists) {
        const QString text = readFile(list);
        // An unreadable or empty list is skipped entirely, its removals included.
        if (text.isEmpty())
            continue;
        // Pass one: the defaults of each list in order, returning the first id that still resolves
        // to an entry and was not removed.
        for (const QString &id : listValue(groupValue(text, QStringLiteral("Default Applications"), mimeType))) {
            const QString path = findEntry(appDirs, id);
            if (!path.isEmpty() && !removed.contains(id))
                return path;
        }
        removed << listValue(groupValue(text, QStringLiteral("Removed Associations"), mimeType));
    }
    // Pass two, reached only when no default resolves: the Added Associations of all lists,
    // filtered by every removal collected above.
    for (const QString &list : lists)
        for (const QString &id :
             listValue(groupValue(readFile(list), QStringLiteral("Added Associations"), mimeType))) {
            const QString path = findEntry(appDirs, id);
            if (!path.isEmpty() && !removed.contains(id))
                return path;
        }
    // Pass three: each *.desktop file of the applications folders in name order whose MimeType
    // list holds the type; resolving through findEntry lets a user copy or a Hidden entry shadow a
    // system one with the same id.
    for (const QString &dir : appDirs) {
        const QStringList names = QDir(dir).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString &id : names) {
            if (removed.contains(id))
                continue;
            const QString path = findEntry(appDirs, id);
            if (path.isEmpty())
                continue;
            const QString types =
                groupValue(readFile(path), QStringLiteral("Desktop Entry"), QStringLiteral("MimeType"));
            if (listValue(types).contains(mimeType))
                return path;
        }
    }
    return {};
}

QString entryProgram(const QString &entryText)
{
    // Only the Exec key of the Desktop Entry group is read; an entry without it gives an empty
    // line and so an empty result.
    const QString exec = groupValue(entryText, QStringLiteral("Desktop Entry"), QStringLiteral("Exec"));
    // The string escapes of the entry format first, then the quoting of the command line.
    QString line;
    // Undoes the string escapes: \s, \n and \t become space, newline and tab, any other escaped
    // character stands for itself, and a trailing lone backslash is kept.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size()) {
            const QChar next = exec[++i];
            line += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
        } else {
            line += exec[i];
        }
    }
    QString program;
    qsizetype i = 0;
    // A quoted program runs to the next unescaped quote, a backslash taking the following
    // character literally; for example "/opt/a b/tarnelo" %u gives /opt/a b/tarnelo.
    if (line.startsWith(QLatin1Char('"'))) {
        for (i = 1; i < line.size() && line[i] != u'"'; ++i) {
            if (line[i] == u'\\' && i + 1 < line.size())
                ++i;
            program += line[i];
        }
        if (i >= line.size())
            return {}; // no closing quote
    } else {
        // An unquoted program is the text before the first space.
        program = line.section(QLatin1Char(' '), 0, 0);
    }
    // A doubled percent sign in the path stands for one literal percent.
    program.replace(QLatin1String("%%"), QLatin1String("%"));
    if (program.isEmpty())
        return {};
    // A bare name is looked up on PATH and is empty when not found; a path with a slash counts
    // only when absolute.
    if (!program.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(program);
    return QFileInfo(program).isAbsolute() ? program : QString();
}

QString execArgument(const QString &argument)
{
    // Control characters, below 0x20 and DEL, cannot be written into an Exec argument, so the
    // whole argument is refused with an empty result.
    for (QChar c : argument)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    static const QRegularExpression reserved(QStringLiteral("[ \"'\\\\><~|&;$*?#()`]"));
    QString arg = argument;
    if (arg.contains(reserved)) {
        QString quoted;
        for (QChar c : arg) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        arg = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // The value itself is a desktop entry string: its backslashes are escaped once
    // more, and a percent sign would be a field code.
    arg.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // Example: /opt/100% has no reserved character, stays unquoted and becomes /opt/100%%, which
    // entryProgram turns back.
    arg.replace(QLatin1Char('%'), QLatin1String("%%"));
    return arg;
}

QString desktopEntryText(const QString &handlerPath)
{
    // Empty only when the path holds a control character; then no entry is made.
    const QString exec = execArgument(handlerPath);
    if (exec.isEmpty())
        return {};
    // %u is the field code through which the desktop passes the URL; the multi-argument arg fills
    // %1 and %2 in one pass, so text inside the substituted path is not replaced again.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=Tarnelo\n"
                          "Comment=URL:rmlink Protocol\n"
                          "Exec=%1 %u\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=%2;\n")
        .arg(exec, kMimeType);
}

QString withDefaultHandler(const QString &mimeapps, const QString &mimeType, const QString &desktopId)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n"));
    // Lines split on either ending and are joined with '\n' below, so the result uses Unix line
    // endings; the empty element left by a final newline is dropped rather than kept as a blank
    // line.
    QStringList lines = mimeapps.isEmpty() ? QStringList() : mimeapps.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The type's value is replaced whole in both groups, so other ids listed for it there are
    // dropped. Example: an empty input gives "[Default Applications]", the entry, a blank line,
    // "[Added Associations]" and the entry again.
    lines = setInGroup(lines, QStringLiteral("Default Applications"), mimeType, desktopId + QLatin1Char(';'));
    lines = setInGroup(lines, QStringLiteral("Added Associations"), mimeType, desktopId + QLatin1Char(';'));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

SchemeRegistration registerUrlScheme(const QString &programDir)
{
    SchemeRegistration result;
#ifdef Q_OS_WIN
    // Native separators give a backslashed absolute folder, to which the executable name is
    // appended.
    const QString folder = QDir::toNativeSeparators(QDir(programDir).absolutePath());
    result.handlerPath = folder + QStringLiteral("\\tarnelo.exe");
    // The path is quoted so that a folder with spaces stays one argument; %1 is where Windows puts
    // the URL.
    result.command = QLatin1Char('"') + result.handlerPath + QStringLiteral("\" %1");
    result.entryPath = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\") + kSchemeName;
    // In native format on Windows QSettings addresses the registry path, and the key name
    // "Default" stands for the key's unnamed default value.
    QSettings key(result.entryPath, QSettings::NativeFormat);
    key.setValue(QStringLiteral("Default"), QStringLiteral("URL:rmlink Protocol"));
    // The empty "URL Protocol" value marks the class key as a URL scheme handler.
    key.setValue(QStringLiteral("URL Protocol"), QString());
    key.setValue(QStringLiteral("shell/open/command/Default"), result.command);
    // sync forces the write, so that status reports whether it reached the registry.
    key.sync();
    result.ok = key.status() == QSettings::NoError;
    if (!result.ok)
        result.error = QStringLiteral("the registry key cannot be written");
    return result;
#else
    result.handlerPath = QDir(QDir(programDir).absolutePath()).filePath(QStringLiteral("tarnelo"));
    const QString entry = desktopEntryText(result.handlerPath);
    // Reached only when execArgument cannot write the path, that is when it holds control
    // characters.
    if (entry.isEmpty()) {
        result.error = QStringLiteral("the program's folder cannot be named in a desktop entry");
        return result;
    }
    // The same quoted form as the entry's Exec line, reported to the caller.
    result.command = execArgument(result.handlerPath) + QStringLiteral(" %u");

    // A handler in place that starts this very client (an installed package's entry, or
    // ours from an earlier start) stays as it is: the user's or the system's choice wins
    // over a copy of our own.
    const QString current = currentHandlerEntry(kMimeType);
    // canonicalFilePath resolves links and is empty for a missing file, so an absent client or an
    // entry whose program cannot be found never counts as a match, and the registration is
    // written.
    if (!current.isEmpty()) {
        const QString program = QFileInfo(entryProgram(readFile(current))).canonicalFilePath();
        const QString ours = QFileInfo(result.handlerPath).canonicalFilePath();
        if (!ours.isEmpty() && program == ours) {
            result.entryPath = current;
            // kept tells the caller that nothing was written; entryPath names the entry already in
            // place.
            result.ok = result.kept = true;
            return result;
        }
    }

    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString appsDir = QDir(dataHome).filePath(QStringLiteral("applications"));
    result.entryPath = QDir(appsDir).filePath(kDesktopId);
    // Our entry goes into the applications folder of the writable data location, created if
    // needed; a missing data location or a failed write stops here with ok false.
    if (dataHome.isEmpty() || !QDir().mkpath(appsDir) || !writeWhole(result.entryPath, entry.toUtf8())) {
        result.error = QStringLiteral("cannot write %1").arg(result.entryPath);
        return result;
    }

    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString mimeappsPath = QDir(configHome).filePath(QStringLiteral("mimeapps.list"));
    QString mimeapps;
    {
        QFile file(mimeappsPath);
        // An existing list that cannot be read stops the registration before the rewrite below,
        // which would otherwise lose the user's other associations.
        if (file.exists() && !file.open(QIODevice::ReadOnly)) {
            result.error = QStringLiteral("cannot read %1").arg(mimeappsPath);
            return result;
        }
        // A missing file leaves mimeapps empty, and withDefaultHandler then builds the list from
        // nothing.
        if (file.isOpen())
            mimeapps = QString::fromUtf8(file.readAll());
    }
    // Failing here leaves the entry written above in place while ok stays false.
    if (configHome.isEmpty() || !QDir().mkpath(configHome) ||
        !writeWhole(mimeappsPath, withDefaultHandler(mimeapps, kMimeType, kDesktopId).toUtf8())) {
        result.error = QStringLiteral("cannot write %1").arg(mimeappsPath);
        return result;
    }

    // Desktops that read the cache of the applications folder find the handler
    // without a new login; where the tool is missing the files above are enough.
    const QString updater = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!updater.isEmpty()) {
        QProcess process;
        // Output is merged and never read; the tool's result does not change ok.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(updater, {appsDir});
        // Waits up to two seconds for the start and five for the end; a tool still running then is
        // killed and given one more second to exit.
        if (process.waitForStarted(2000) && !process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(1000);
        }
    }
    result.ok = true;
    return result;
#endif
}

} // namespace tarnelo::directory
