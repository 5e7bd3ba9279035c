// The apply rules of the settings slots onto the room's look and titles.

#include "room/roomlook.h"
#include "session/settingsstore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::room;

namespace {

// A slot value is read as a named colour such as clRed, as "$00" hex with the lowest byte as red
// ("$00302010" gives #102030), or as a decimal number (32768 is 0x008000, #008000); empty or
// unreadable text leaves the colour it had.
TEST(RoomLook, ColourSlotsTakeColourTextAndKeepTheirColourOtherwise)
{
    SettingsStore store;
    RoomLook look(store);
    EXPECT_FALSE(look.backColour());
    EXPECT_FALSE(look.alertColours());
    EXPECT_TRUE(look.barBackground().isEmpty());

    struct Case {
        int line;
        const char *value;
        const char *html; // what the colour is afterwards; "" = none yet
    };
    // The cases run in order, so the empty and unreadable values for kTitleColour are judged
    // against the red stored just before them.
    const Case cases[] = {
        {kTitleColour, "clRed", "#FF0000"},        {kTitleColour, "", "#FF0000"}, // empty: unchanged
        {kTitleColour, "not a colour", "#FF0000"},                                // unchanged
        {kTitleColour, "$00302010", "#102030"},    {kBackColour, "clMoneyGreen", "#C0DCC0"},
        {kFrameColour, "$00FF870F", "#0F87FF"},    {kBorderColour, "32768", "#008000"},
        {kFontColour, "clNavy", "#000080"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " " + c.value);
        store.store(c.line, QString::fromLatin1(c.value));
        const auto colour = look.colour(c.line);
        ASSERT_TRUE(colour.has_value());
        EXPECT_EQ(htmlColour(*colour), QString::fromLatin1(c.html));
    }
    // Alert colours exist once back, frame and border colours are set, each given as an HTML
    // colour; flat is false because kFlatFrames was never stored.
    const auto alert = look.alertColours();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->back, QStringLiteral("#C0DCC0"));
    EXPECT_EQ(alert->frame, QStringLiteral("#0F87FF"));
    EXPECT_EQ(alert->border, QStringLiteral("#008000"));
    EXPECT_FALSE(alert->flat);
}

TEST(RoomLook, FlatFramesChangeTheBarsFromShadedToPlain)
{
    SettingsStore store;
    RoomLook look(store);
    // lookChanged fires once for each of the three stores below, the frame colour and both flat
    // switches, giving the count of 3.
    QSignalSpy changed(&look, &RoomLook::lookChanged);
    store.store(kFrameColour, QStringLiteral("$00FF870F"));
    // Shaded bars use a top-to-bottom gradient from white to the frame colour; with kFlatFrames at
    // "1" the background is the plain frame colour and the alert colours report flat too.
    EXPECT_EQ(look.barBackground(),
              QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #0F87FF)"));
    store.store(kFlatFrames, QStringLiteral("1"));
    EXPECT_TRUE(look.flat());
    EXPECT_EQ(look.barBackground(), QStringLiteral("#0F87FF"));
    EXPECT_TRUE(look.alertColours()->flat);
    store.store(kFlatFrames, QStringLiteral("0"));
    EXPECT_FALSE(look.flat());
    EXPECT_EQ(changed.count(), 3);
}

TEST(RoomLook, TitleIsTheRoomTitleOrTheFirstNameInEitherLanguage)
{
    SettingsStore store;
    RoomLook look(store);
    QSignalSpy titles(&look, &RoomLook::titleChanged);
    QSignalSpy appTitles(&look, &RoomLook::applicationTitleChanged);

    QStringList block;
    // A block of 53 empty lines joined by CRLF; AddSetting loads all its slots at once and raises
    // both title signals.
    for (int i = 0; i < 53; ++i)
        block << QString();
    block[kArabicName] = QStringLiteral("غرفة الأصدقاء");
    block[kEnglishName] = QStringLiteral("Friends");
    block[kRoomTitle] = QString();
    // The welcome text is decoded on reading: three U+2195 characters become CRLF and "&lt;"
    // becomes "<", as the expectation below shows.
    block[kWelcome] = QStringLiteral("أهلا %NAME%\u2195\u2195\u2195&lt;3");
    store.AddSetting(block.join(QStringLiteral("\r\n")));
    // With kRoomTitle empty, the title falls back to the Arabic name.
    EXPECT_EQ(look.roomTitle(), QStringLiteral("غرفة الأصدقاء"));
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("غرفة الأصدقاء"));
    EXPECT_EQ(look.applicationTitle(), QStringLiteral("غرفة الأصدقاء"));
    EXPECT_EQ(appTitles.count(), 1);
    EXPECT_EQ(look.welcomeText(), QStringLiteral("أهلا %NAME%\r\n<3"));

    // The English interface shows the first name too (the status bar's room name is
    // the one that follows the language); the second name only stands in for an empty
    // first one.
    look.setLanguage(QStringLiteral("2"));
    // Switching to English keeps the Arabic name as the title; only roomName follows the language.
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("غرفة الأصدقاء"));
    EXPECT_EQ(look.applicationTitle(), QStringLiteral("غرفة الأصدقاء"));
    EXPECT_EQ(look.roomName(), QStringLiteral("Friends"));
    // Emptying the English name leaves the title alone, while emptying the Arabic name lets the
    // English one stand in.
    store.store(kEnglishName, QString());
    EXPECT_EQ(look.roomTitle(), QStringLiteral("غرفة الأصدقاء"));
    store.store(kEnglishName, QStringLiteral("Friends"));
    store.store(kArabicName, QString());
    EXPECT_EQ(look.roomTitle(), QStringLiteral("Friends"));
    store.store(kArabicName, QStringLiteral("غرفة الأصدقاء"));
    // Loading a whole block with the Arabic name empty changes the application title to "Friends";
    // the next block with it restored changes it back.
    block[kArabicName] = QString();
    store.AddSetting(block.join(QStringLiteral("\r\n")));
    EXPECT_EQ(appTitles.last().at(0).toString(), QStringLiteral("Friends"));
    block[kArabicName] = QStringLiteral("غرفة الأصدقاء");
    store.AddSetting(block.join(QStringLiteral("\r\n")));
    EXPECT_EQ(appTitles.last().at(0).toString(), QStringLiteral("غرفة الأصدقاء"));
    look.setLanguage(QStringLiteral("1"));
    EXPECT_EQ(look.roomTitle(), QStringLiteral("غرفة الأصدقاء"));
    EXPECT_EQ(look.applicationTitle(), QStringLiteral("غرفة الأصدقاء"));

    // A non-empty room title wins over both names and is announced through titleChanged.
    store.store(kRoomTitle, QStringLiteral("Friends of the evening"));
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("Friends of the evening"));
    // A later name does not replace a room title, in either language.
    store.store(kArabicName, QStringLiteral("اسم آخر"));
    EXPECT_EQ(look.roomTitle(), QStringLiteral("Friends of the evening"));
    look.setLanguage(QStringLiteral("2"));
    EXPECT_EQ(look.roomTitle(), QStringLiteral("Friends of the evening"));
}

TEST(RoomLook, TitlesAreShownAsOneLineOfPlainText)
{
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("غرفة الأصدقاء"), QStringLiteral("غرفة الأصدقاء")},
        {QStringLiteral("<b>Tea</b> &amp; cake"), QStringLiteral("<b>Tea</b> &amp; cake")}, // no markup read
        {QStringLiteral("one\r\ntwo\tthree\u2028four"), QStringLiteral("one two three four")},
        {QStringLiteral("\u202Egnp.exe\u2066x\u2069"), QStringLiteral("gnp.exex")}, // no direction overrides
        {QStringLiteral("  a   b \x01 "), QStringLiteral("a b")},
        {QString(120, QLatin1Char('x')), QString(100, QLatin1Char('x'))},
        {QString(99, QLatin1Char('x')) + QStringLiteral("\U0001F600"), QString(99, QLatin1Char('x'))}, // no half pair
    };
    // Markup stays literal; CR, LF, tab and U+2028 become single spaces; direction override and
    // isolate characters and control characters are removed; runs of spaces collapse and the ends
    // are trimmed; the result is cut to 100 UTF-16 units, and a surrogate pair crossing that limit
    // is dropped whole, leaving 99.
    for (const auto &c : cases)
        EXPECT_EQ(plainTitle(c.in), c.out) << c.in.toStdString();
}

TEST(RoomLook, ABlockWithoutMarkersEmptiesTextsButKeepsColours)
{
    SettingsStore store;
    RoomLook look(store);
    store.store(kBackColour, QStringLiteral("clWhite"));
    store.store(kArabicName, QStringLiteral("غرفة"));
    // A block without markers empties the names, and with them both titles, while the colour
    // stored earlier stays.
    store.AddSetting(SettingsStore::blockOf(QStringLiteral("no markers here")));
    ASSERT_TRUE(look.backColour());
    EXPECT_EQ(htmlColour(*look.backColour()), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(look.roomTitle(), QString());
    EXPECT_EQ(look.applicationTitle(), QString());
}

TEST(RoomLook, SlotsStoredBeforeTheLookExistedCountToo)
{
    SettingsStore store;
    // Slots stored before RoomLook is built are read when it is constructed, and the welcome text
    // is decoded then as well.
    store.store(kTitleColour, QStringLiteral("clYellow"));
    store.store(kWelcome, QStringLiteral("a\u2195\u2195\u2195b"));
    RoomLook look(store);
    ASSERT_TRUE(look.titleColour());
    EXPECT_EQ(htmlColour(*look.titleColour()), QStringLiteral("#FFFF00"));
    EXPECT_EQ(look.welcomeText(), QStringLiteral("a\r\nb"));
}

} // namespace
