#include "mnemonics.h"

namespace tarnelo {

QString withoutMnemonics(const QString &caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c != u'&' || i + 1 == caption.size()) {
            plain.append(c);
            continue;
        }
        const QChar next = caption.at(i + 1);
        if (next == u'&') {
            plain.append(QStringLiteral("&&"));
            ++i;
            continue;
        }
        // "(&Y)" after a caption in a script without such letters: the tag goes whole,
        // with the space before it.
        if (i > 0 && caption.at(i - 1) == u'(' && i + 2 < caption.size() && caption.at(i + 2) == u')' &&
            next.isLetterOrNumber() && next.unicode() < 0x80) {
            plain.chop(1);
            while (plain.endsWith(u' '))
                plain.chop(1);
            i += 2;
            continue;
        }
        // The mark goes; the letter after it stays (the next round appends it).
    }
    return plain;
}

QString PlainCaptionCatalogue::translate(const char *context, const char *sourceText, const char *disambiguation,
                                         int n) const
{
    return withoutMnemonics(QTranslator::translate(context, sourceText, disambiguation, n));
}

} // namespace tarnelo
