#include "talkstate.h"

namespace tarnelo::room {

namespace {

bool arabic(const QString &language)
{
    return language == QLatin1String("1");
}

// Places in the queue as a reader says them; past the tenth, the number.
QString place(int n, bool inArabic)
{
    static const char *const english[] = {"first", "second",  "third",  "fourth", "fifth",
                                          "sixth", "seventh", "eighth", "ninth",  "tenth"};
    static const char *const arabicWords[] = {"الأول",  "الثاني", "الثالث", "الرابع", "الخامس",
                                              "السادس", "السابع", "الثامن", "التاسع", "العاشر"};
    if (n >= 1 && n <= 10)
        return inArabic ? QString::fromUtf8(arabicWords[n - 1]) : QString::fromLatin1(english[n - 1]);
    return inArabic ? QStringLiteral("رقم %1").arg(n) : QStringLiteral("number %1").arg(n);
}

} // namespace

QString talkStateText(const QString &micValue, const QString &language)
{
    const bool inArabic = arabic(language);
    const QString value = micValue.trimmed();
    if (value == QLatin1String("1"))
        return inArabic ? QStringLiteral("معك المايك") : QStringLiteral("you have the microphone");
    if (value == QLatin1String("-1"))
        return inArabic ? QStringLiteral("تتحدث مع صاحب المايك") : QStringLiteral("you speak beside the holder");
    bool ok = false;
    const int number = value.toInt(&ok);
    // The holder is place 1, so place 2 is the first in the queue.
    if (!ok || number < 2)
        return {};
    const QString where = place(number - 1, inArabic);
    return inArabic ? QStringLiteral("في الانتظار، %1 في الدور").arg(where)
                    : QStringLiteral("waiting, %1 in the queue").arg(where);
}

} // namespace tarnelo::room
