// Captions without mnemonic marks, and Qt's Arabic catalogue through that filter.
#include "session/mnemonics.h"

#include <QLibraryInfo>
#include <gtest/gtest.h>

using namespace tarnelo;

namespace {

// Each case pairs a caption with the text withoutMnemonics must give. A lone "&" before a letter
// goes and "&&" stays as written; for example, "&&&Save" keeps the pair and loses the third mark,
// giving "&&Save". A Latin tag such as "(&Y)" goes whole, along with the space before it, while
// "(&ن)" loses only its mark.
TEST(Mnemonics, MarksGoLettersAndWrittenAmpersandsStay)
{
    const struct {
        QString caption, plain;
    } cases[] = {
        {QStringLiteral("&نعم"), QStringLiteral("نعم")},
        {QStringLiteral("&لا"), QStringLiteral("لا")},
        {QStringLiteral("ن&عم للكلّ"), QStringLiteral("نعم للكلّ")},
        {QStringLiteral("ا&نسخ"), QStringLiteral("انسخ")},
        {QStringLiteral("&Yes"), QStringLiteral("Yes")},
        {QStringLiteral("N&o to All"), QStringLiteral("No to All")},
        {QStringLiteral("Save && close"), QStringLiteral("Save && close")}, // an ampersand as written
        {QStringLiteral("&&&Save"), QStringLiteral("&&Save")},
        {QStringLiteral("نعم (&Y)"), QStringLiteral("نعم")},
        {QStringLiteral("(&Y)"), QString()},
        {QStringLiteral("(&ن)"), QStringLiteral("(ن)")},     // not a Latin tag: only the mark goes
        {QStringLiteral("AT&T &"), QStringLiteral("ATT &")}, // a mark at the very end marks nothing
        {QStringLiteral("حسنًا"), QStringLiteral("حسنًا")},
        {QString(), QString()},
    };
    // The failing caption is printed, so a failure shows which case broke.
    for (const auto &c : cases)
        EXPECT_EQ(withoutMnemonics(c.caption), c.plain) << c.caption.toStdString();
}

// The catalogue is expected to hand back Qt's Arabic translations already put through the same
// mark-stripping filter.
TEST(Mnemonics, QtsArabicCaptionsComeWithoutMarks)
{
    PlainCaptionCatalogue catalogue;
    // When the catalogue is not there, load returns false and the test is skipped rather than
    // failed.
    if (!catalogue.load(QStringLiteral("qtbase_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        GTEST_SKIP() << "Qt's Arabic catalogue (qt6-translations-l10n) is not installed";
    const struct {
        const char *context, *source;
        QString expected;
    } cases[] = {
        {"QPlatformTheme", "&Yes", QStringLiteral("نعم")},
        {"QPlatformTheme", "&No", QStringLiteral("لا")},
        {"QPlatformTheme", "Yes to &All", QStringLiteral("نعم للكلّ")},
        {"QPlatformTheme", "N&o to All", QStringLiteral("لا للكلّ")},
        {"QLineEdit", "&Copy", QStringLiteral("انسخ")},
        {"QLineEdit", "&Paste", QStringLiteral("ألصق")},
        {"QPlatformTheme", "OK", QStringLiteral("حسنًا")},
        {"QPlatformTheme", "no such text", QString()}, // untranslated: Qt falls back to its own
    };
    // A source text the catalogue lacks comes back empty, as the last case expects.
    for (const auto &c : cases)
        EXPECT_EQ(catalogue.translate(c.context, c.source), c.expected) << c.context << " " << c.source;
}

} // namespace
