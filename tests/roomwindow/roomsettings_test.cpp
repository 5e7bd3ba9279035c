// The settings block's lines, the colour text, the welcome message encoding and what
// the settings editor shows for a stored value.

#include "room/chatformat.h"
#include "room/roomsettings.h"
#include "session/settingsstore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::room;

namespace {

// Three U+2195 characters, the stored form of one line break in a welcome message.
const QString kArrows = QStringLiteral("\u2195\u2195\u2195");

TEST(SettingLines, EveryLineHasItsKindAndUnusedLinesAreMarked)
{
    struct Case {
        int line;
        SettingKind kind;
        int choices;
        int maxLength;
    };
    const Case cases[] = {
        {0, SettingKind::Text, 0, 0},      {7, SettingKind::Text, 0, 0},        {11, SettingKind::Text, 0, 0},
        {12, SettingKind::Unused, 0, 0},   {13, SettingKind::Unused, 0, 0},     {14, SettingKind::Colour, 0, 0},
        {18, SettingKind::Colour, 0, 0},   {19, SettingKind::RoomStyle, 15, 0}, {20, SettingKind::TextStyle, 2, 0},
        {21, SettingKind::Text, 0, 100},   {22, SettingKind::Welcome, 0, 300},  {23, SettingKind::Choice, 4, 0},
        {24, SettingKind::Duration, 0, 4}, {28, SettingKind::Duration, 0, 4},   {29, SettingKind::Choice, 4, 0},
        {30, SettingKind::Choice, 3, 0},   {31, SettingKind::Check, 0, 0},      {35, SettingKind::Check, 0, 0},
        {36, SettingKind::Check, 0, 0},    {37, SettingKind::Choice, 4, 0},     {38, SettingKind::Check, 0, 0},
        {39, SettingKind::Check, 0, 0},    {40, SettingKind::Text, 0, 60},      {41, SettingKind::Text, 0, 60},
        {42, SettingKind::Choice, 3, 0},   {43, SettingKind::Text, 0, 60},      {44, SettingKind::Check, 0, 0},
        {45, SettingKind::Unused, 0, 0},   {52, SettingKind::Unused, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const SettingLineInfo &info = settingLine(c.line);
        EXPECT_EQ(info.line, c.line);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.choices, c.choices);
        EXPECT_EQ(info.maxLength, c.maxLength);
    }
    EXPECT_EQ(settingLine(53).kind, SettingKind::Unused);
    EXPECT_EQ(settingLine(-1).kind, SettingKind::Unused);
}

TEST(SettingLines, ABlockIsStoredInItsOrderAndEveryUsedLineLandsInItsSlot)
{
    // A value each box can use: colours read as colours, numbers where a number is kept.
    QStringList lines;
    for (int i = 0; i < 53; ++i) {
        switch (settingLine(i).kind) {
        case SettingKind::Colour:
            lines << QStringLiteral("$00%1").arg(i, 6, 10, QLatin1Char('0'));
            break;
        case SettingKind::RoomStyle:
        case SettingKind::TextStyle:
        case SettingKind::Choice:
        case SettingKind::Duration:
            lines << QString::number(i);
            break;
        default:
            lines << QStringLiteral("v%1").arg(i);
        }
    }
    SettingsStore store;
    QSignalSpy stored(&store, &SettingsStore::slotStored);
    store.AddSetting(lines.join(QStringLiteral("\r\n")));

    QList<int> order;
    for (const QList<QVariant> &call : stored)
        order << call.at(0).toInt();
    // The signal sequence must equal blockStoreOrder exactly, both order and length.
    EXPECT_EQ(order, blockStoreOrder());
    for (int line = 0; line < 53; ++line) {
        SCOPED_TRACE(line);
        const bool used = settingLine(line).kind != SettingKind::Unused;
        // An Unused line leaves its slot empty and emits no signal, though the block carried a
        // value for it.
        EXPECT_EQ(store.slot(line), used ? lines[line] : QString());
        EXPECT_EQ(order.contains(line), used);
    }
}

// colourText gives a name for each of the twenty named colours here and otherwise $00 then blue,
// green, red as uppercase hex pairs: red 0x10, green 0x20, blue 0x30 becomes $00302010. Parsing
// that text and reading the channels must give the same value back, and htmlColour writes it red
// first as #102030.
TEST(ColourText, NamesAndDollarHexInBothDirections)
{
    struct Case {
        int r, g, b;
        const char *text;
    };
    const Case cases[] = {
        {0x00, 0x00, 0x00, "clBlack"},   {0x80, 0x00, 0x00, "clMaroon"},     {0x00, 0x80, 0x00, "clGreen"},
        {0x80, 0x80, 0x00, "clOlive"},   {0x00, 0x00, 0x80, "clNavy"},       {0x80, 0x00, 0x80, "clPurple"},
        {0x00, 0x80, 0x80, "clTeal"},    {0x80, 0x80, 0x80, "clGray"},       {0xC0, 0xC0, 0xC0, "clSilver"},
        {0xFF, 0x00, 0x00, "clRed"},     {0x00, 0xFF, 0x00, "clLime"},       {0xFF, 0xFF, 0x00, "clYellow"},
        {0x00, 0x00, 0xFF, "clBlue"},    {0xFF, 0x00, 0xFF, "clFuchsia"},    {0x00, 0xFF, 0xFF, "clAqua"},
        {0xFF, 0xFF, 0xFF, "clWhite"},   {0xC0, 0xDC, 0xC0, "clMoneyGreen"}, {0xA6, 0xCA, 0xF0, "clSkyBlue"},
        {0xFF, 0xFB, 0xF0, "clCream"},   {0xA0, 0xA0, 0xA4, "clMedGray"},    {0x10, 0x20, 0x30, "$00302010"},
        {0xFF, 0x7D, 0xFF, "$00FF7DFF"}, {0x0F, 0x87, 0xFF, "$00FF870F"},    {0x01, 0x00, 0x00, "$00000001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ColourValue colour = colourFromRgb(c.r, c.g, c.b);
        EXPECT_EQ(colourText(colour), QString::fromLatin1(c.text));
        EXPECT_EQ(parseColourText(QString::fromLatin1(c.text)), colour);
        EXPECT_EQ(redOf(colour), c.r);
        EXPECT_EQ(greenOf(colour), c.g);
        EXPECT_EQ(blueOf(colour), c.b);
    }
    EXPECT_EQ(htmlColour(colourFromRgb(0x10, 0x20, 0x30)), QStringLiteral("#102030"));
    EXPECT_EQ(htmlColour(colourFromRgb(0xC0, 0xDC, 0xC0)), QStringLiteral("#C0DCC0"));
}

TEST(ColourText, OneReaderForSlotsAndChatDocuments)
{
    // The settings slots and the chat documents read colour texts with the same
    // reader: both take every form, and refuse the same texts.
    struct Case {
        const char *text;
        std::optional<ColourValue> colour;
    };
    // Names match in any letter case; $ and 0x take six or eight hex digits in blue-green-red
    // order with a zero top byte; # takes exactly six in red-green-blue order; decimal runs 0 to
    // 16777215. Signs, unknown names, trailing text and blank input are refused. Decimal 3153936
    // is 0x302010, so red is 0x10 and blue 0x30.
    const Case cases[] = {
        {"clmoneygreen", colourFromRgb(0xC0, 0xDC, 0xC0)},
        {"clRed", colourFromRgb(0xFF, 0, 0)},
        {"$302010", colourFromRgb(0x10, 0x20, 0x30)},
        {"$00ff7dff", colourFromRgb(0xFF, 0x7D, 0xFF)},
        {"0x302010", colourFromRgb(0x10, 0x20, 0x30)},
        {"0X00FF0000", colourFromRgb(0, 0, 0xFF)},
        {"#102030", colourFromRgb(0x10, 0x20, 0x30)},
        {"#0f87ff", colourFromRgb(0x0F, 0x87, 0xFF)},
        {" #FF0000 ", colourFromRgb(0xFF, 0, 0)},
        {"3153936", colourFromRgb(0x10, 0x20, 0x30)}, // 0x302010
        {"0", colourFromRgb(0, 0, 0)},
        {"16777215", colourFromRgb(0xFF, 0xFF, 0xFF)},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"clNothing", std::nullopt},
        {"clBtnFace", std::nullopt},
        {"$", std::nullopt},
        {"$-1", std::nullopt},
        {"$+1", std::nullopt},
        {"$01000000", std::nullopt},
        {"$FF00000F", std::nullopt},
        {"0x", std::nullopt},
        {"0x+12", std::nullopt},
        {"#", std::nullopt},
        {"#12345", std::nullopt},
        {"#1234567", std::nullopt},
        {"#GG0000", std::nullopt},
        {"#+12345", std::nullopt},
        {"16777216", std::nullopt},
        {"-1", std::nullopt},
        {"12abc", std::nullopt},
        {"$GG0000", std::nullopt},
        {"red", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(parseColourText(text), c.colour);
        // colourTextToHtml must agree case by case: no value exactly where the parser refuses,
        // else the parser's colour as htmlColour. The ASSERT ends the test before a missing value
        // is read.
        const auto html = chat::colourTextToHtml(text);
        ASSERT_EQ(html.has_value(), c.colour.has_value());
        if (c.colour) {
            EXPECT_EQ(*html, htmlColour(*c.colour));
        }
    }
}

// encodeWelcome escapes < and >, collapses space runs to one, drops U+00A0, and turns a line
// break, CRLF or bare LF, into three arrows, a run of breaks giving one group. decodeWelcome
// reverses the entities and maps each group to CRLF, so six arrows give two breaks and the encoded
// Hello text decodes with only one.
TEST(WelcomeMessage, TheExamplesEncodeExactly)
{
    struct Case {
        QString typed, sent;
    };
    const QString cr = QStringLiteral("\r\n");
    const Case cases[] = {
        // Two blank lines between paragraphs: nine arrows collapse to three.
        {QStringLiteral("Hello") + cr + cr + cr + QStringLiteral("World"),
         QStringLiteral("Hello") + kArrows + QStringLiteral("World")},
        {QStringLiteral("Hello\n\n\nWorld"), QStringLiteral("Hello") + kArrows + QStringLiteral("World")},
        {QStringLiteral("One") + cr + QStringLiteral("Two"), QStringLiteral("One") + kArrows + QStringLiteral("Two")},
        {QStringLiteral("<b>"), QStringLiteral("&lt;b&gt;")},
        {QStringLiteral("a  b    c"), QStringLiteral("a b c")},
        {QStringLiteral("a\u00A0b"), QStringLiteral("ab")},
        {QStringLiteral("Welcome %NAME%!"), QStringLiteral("Welcome %NAME%!")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(encodeWelcome(c.typed), c.sent);
    }
    EXPECT_EQ(decodeWelcome(QStringLiteral("Hello") + kArrows + QStringLiteral("World")),
              QStringLiteral("Hello\r\nWorld"));
    EXPECT_EQ(decodeWelcome(QStringLiteral("&lt;b&gt;")), QStringLiteral("<b>"));
    EXPECT_EQ(decodeWelcome(kArrows + kArrows), QStringLiteral("\r\n\r\n"));
}

// Encode then decode must give the text back, and decode then encode must give the stored form
// back, so opening and saving in the editor keeps the setting. The texts avoid the lossy inputs
// above: double spaces, U+00A0 and repeated breaks.
TEST(WelcomeMessage, RoundTripsKeepTheText)
{
    const QString texts[] = {
        QStringLiteral("مرحبا بكم في الغرفة"),
        QStringLiteral("Line one\r\nLine two\r\nLine three"),
        QStringLiteral("a < b > c"),
        QStringLiteral("%NAME% welcome ♥ :)"),
        QStringLiteral("x"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(decodeWelcome(encodeWelcome(text)), text);
        // What is stored comes back unchanged when it is sent again from the editor.
        const QString stored = encodeWelcome(text);
        EXPECT_EQ(encodeWelcome(decodeWelcome(stored)), stored);
    }
}

// A palette exists for indices 0 to 14 and none for 15 or -1; colours are compared through
// htmlColour, so they read red first.
TEST(StylePresets, PalettesOfTheRoomStyles)
{
    const auto nine = stylePreset(9);
    ASSERT_TRUE(nine);
    EXPECT_EQ(htmlColour(nine->back), QStringLiteral("#0F87FF"));
    EXPECT_EQ(htmlColour(nine->title), QStringLiteral("#9FCFFF"));
    EXPECT_EQ(htmlColour(nine->font), QStringLiteral("#0000A0"));
    const auto zero = stylePreset(0);
    ASSERT_TRUE(zero);
    EXPECT_EQ(htmlColour(zero->frame), QStringLiteral("#FFA6F1"));
    EXPECT_EQ(htmlColour(zero->border), QStringLiteral("#FF1A5F"));
    EXPECT_EQ(htmlColour(stylePreset(13)->border), QStringLiteral("#804040"));
    EXPECT_EQ(htmlColour(stylePreset(14)->frame), QStringLiteral("#D2AABD"));
    EXPECT_FALSE(stylePreset(15));
    EXPECT_FALSE(stylePreset(-1));
}

TEST(EditorValues, WhatTheEditorShowsForAStoredValue)
{
    using Show = EditorValue::Show;
    struct Case {
        int line;
        const char *value;
        Show show;
        std::optional<int> choice;
        bool checked;
        QString text;
    };
    const Case cases[] = {
        {30, "0", Show::Choice, 0, false, {}},
        {30, "1", Show::Choice, 1, false, {}}, // Medium
        {30, "2", Show::Choice, 2, false, {}}, // High
        {30, "3", Show::Choice, std::nullopt, false, {}},
        {30, "", Show::Choice, std::nullopt, false, {}},
        {23, "3", Show::Choice, 3, false, {}},
        {23, "01", Show::Choice, std::nullopt, false, {}},
        {42, "2", Show::Choice, 2, false, {}},
        {19, "", Show::Choice, 0, false, {}},
        {19, "14", Show::Choice, 14, false, {}},
        {20, "", Show::Choice, 0, false, {}},
        {20, "1", Show::Choice, 1, false, {}},
        {25, "", Show::Text, std::nullopt, false, QStringLiteral("0")},
        {25, "120", Show::Text, std::nullopt, false, QStringLiteral("120")},
        {31, "1", Show::Check, std::nullopt, true, {}},
        {31, "yes", Show::Check, std::nullopt, false, {}},
        {44, "", Show::Check, std::nullopt, false, {}},
        {40, "Our room", Show::Text, std::nullopt, false, QStringLiteral("Our room")},
        {22, "a\u2195\u2195\u2195b &lt;i&gt;", Show::Text, std::nullopt, false, QStringLiteral("a\r\nb <i>")},
        {12, "ignored", Show::Nothing, std::nullopt, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " " + c.value);
        const EditorValue shown = editorValueFor(c.line, QString::fromUtf8(c.value));
        EXPECT_EQ(shown.show, c.show);
        EXPECT_EQ(shown.choice, c.choice);
        EXPECT_EQ(shown.checked, c.checked);
        EXPECT_EQ(shown.text, c.text);
    }
    // A colour line carries its parsed value in colour; an empty value leaves it unset.
    EXPECT_EQ(editorValueFor(15, QStringLiteral("clMoneyGreen")).colour, colourFromRgb(0xC0, 0xDC, 0xC0));
    EXPECT_FALSE(editorValueFor(15, QString()).colour.has_value());
}

// Ranks 0 to 3 each have a duration line and 4 to 9 share kTalkMasters; an empty rank or "10" has
// none. durationSeconds reads empty or non-numeric text as 0.
TEST(TalkDurations, RankPicksItsDurationSlot)
{
    EXPECT_EQ(talkDurationLineFor(QStringLiteral("0")), kTalkGuests);
    EXPECT_EQ(talkDurationLineFor(QStringLiteral("1")), kTalkMembers);
    EXPECT_EQ(talkDurationLineFor(QStringLiteral("2")), kTalkAdmins);
    EXPECT_EQ(talkDurationLineFor(QStringLiteral("3")), kTalkSuperAdmins);
    for (const char *master : {"4", "5", "6", "7", "8", "9"})
        EXPECT_EQ(talkDurationLineFor(QString::fromLatin1(master)), kTalkMasters);
    EXPECT_FALSE(talkDurationLineFor(QString()));
    EXPECT_FALSE(talkDurationLineFor(QStringLiteral("10")));
    EXPECT_EQ(durationSeconds(QString()), 0);
    EXPECT_EQ(durationSeconds(QStringLiteral("90")), 90);
    EXPECT_EQ(durationSeconds(QStringLiteral("x")), 0);
}

} // namespace
