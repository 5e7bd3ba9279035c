#include "talkstate.h"

#include "userspeech.h"

namespace tarnelo::room {

QString talkStateText(const QString &micValue, const QString &language)
{
    const bool arabic = language == QLatin1String("1");
    const QString value = micValue.trimmed();
    if (value == QLatin1String("1"))
        return arabic ? QStringLiteral("معك المايك") : QStringLiteral("you have the microphone");
    if (value == QLatin1String("-1"))
        return arabic ? QStringLiteral("تتحدث مع صاحب المايك") : QStringLiteral("you speak beside the holder");
    bool ok = false;
    const int place = value.toInt(&ok);
    if (!ok || place < 2)
        return {};
    // The place in the same words the user list gives everybody else for this row.
    const QString where = queuePlaceSpoken(place, arabic);
    return arabic ? QStringLiteral("في الانتظار، %1").arg(where) : QStringLiteral("waiting, %1").arg(where);
}

} // namespace tarnelo::room
