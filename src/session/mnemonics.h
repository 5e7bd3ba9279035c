#pragma once
// Arabic captions carry no keyboard mnemonics. Qt draws a mnemonic letter with its own
// underline, which cuts the word there: the letters of "نعم" stop joining and the
// lam-alef of "لا" falls apart into two letters. Qt's own Arabic catalogue marks its
// standard captions that way ("&نعم", "&لا", "ا&نسخ"), so it goes through a filter.

#include <QTranslator>

namespace tarnelo {

// `caption` without its mnemonic marks: "&x" becomes "x", a Far-Eastern "(&X)" tag goes
// with its brackets, "&&" (a written ampersand) stays.
QString withoutMnemonics(const QString &caption);

// Qt's catalogue of a language, its captions without mnemonics.
class PlainCaptionCatalogue : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
};

} // namespace tarnelo
