/*
 * Helpers every line handler uses: exact text comparisons with the session's current room, own
 * name and machine id; a test on privilege strings; a strict integer parse that raises
 * HandlerError so the dispatcher drops the line; the choice of a text by language code; and the
 * HTML of the centred chat notice.
 */
#include "handlerkit.h"

#include "dispatcher.h"

namespace tarnelo::kit {

bool inRoom(RoomContext &ctx, const QString &roomField)
{
    return roomField == ctx.currentRoom();
}
bool isOwnName(RoomContext &ctx, const QString &name)
{
    return name == ctx.ownName();
}
bool isOwnMachine(RoomContext &ctx, const QString &machineId)
{
    return machineId == ctx.machineId();
}

bool hasPrivilege(const QString &privileges, int position)
{
    // Example: for "0101", position 2 gives true and position 3 false. Position 0 or 5 gives false
    // without indexing past the string.
    return position >= 1 && position <= privileges.size() && privileges.at(position - 1) == QLatin1Char('1');
}

int number(const QString &text)
{
    bool ok = false;
    // Parsed in base 10; text that does not convert, such as an empty field or "1.5", throws
    // instead of giving 0.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw HandlerError{QStringLiteral("'%1' is not a valid integer value").arg(text)};
    return value;
}

QString byLanguage(const QString &code, const QString &arabic, const QString &english, const QString &french,
                   const QString &turkish)
{
    // Any code other than "1" to "4", including an empty one, gives an empty text, which callers
    // treat as nothing to show.
    if (code == QLatin1String("1"))
        return arabic;
    if (code == QLatin1String("2"))
        return english;
    if (code == QLatin1String("3"))
        return french;
    if (code == QLatin1String("4"))
        return turkish;
    return {};
}

QString roomText(RoomContext &ctx, const QString &arabic, const QString &english, const QString &french,
                 const QString &turkish)
{
    return byLanguage(ctx.roomLanguage(), arabic, english, french, turkish);
}

std::optional<QString> loginText(const QString &lang, const QString &arabic, const QString &english)
{
    if (lang == QLatin1String("1"))
        return arabic;
    if (lang == QLatin1String("2"))
        return english;
    // nullopt rather than an empty string, so the caller can leave a label unchanged.
    return std::nullopt;
}

QString chatNotice(const QString &first, const QString &middle, const QString &second)
{
    return QStringLiteral("<table class=\"tx2\" align=\"center\"><tbody><tr><th><strong>") + first + middle + second +
           QStringLiteral("</strong></th></tr></tbody></table>");
}

QString chatNotice(const QString &name, const QString &tail)
{
    // Unlike the three-name form, no closing tags are added here; the tail must close the bold
    // text and the table.
    return QStringLiteral("<table class=\"tx2\" align=\"center\"><tbody><tr><th><strong>") + name + tail;
}

QString escapeName(QString name)
{
    // Only the angle brackets are replaced; other characters of the name pass through unchanged.
    name.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    name.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return name;
}

} // namespace tarnelo::kit
