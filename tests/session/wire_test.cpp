/*
 * Tests the text line protocol. A line is a message token, the separator `<Mv(@)Mv>`, then values,
 * each opened by an eight-character marker from one family. `field` returns the text between the
 * first opening marker and the first closing marker after it. `LineBuilder` writes the markers in
 * order. `encodeLine` gives UTF-8 ending in CR LF. `LineReader` buffers incoming bytes, splits
 * them on LF, drops one CR before each LF, skips empty lines, and discards and counts lines longer
 * than `kMaxInboundLine`.
 */
#include "session/wire.h"

#include <gtest/gtest.h>

using namespace tarnelo::wire;

namespace {

struct FieldCase {
    const char *name;
    QString line;
    QString open, close;
    QString expected;
};

// Lets googletest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const FieldCase &c, std::ostream *os) { *os << c.name; }

class FieldExtraction : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldExtraction, MatchesTheMarkerRules)
{
    const FieldCase &c = GetParam();
    EXPECT_EQ(field(c.line, c.open, c.close), c.expected) << c.name;
}

// A sample line: field 0 is "Ali" and field 1 is "7"; it has no `*Sfile*3`.
const QString kMa0 = QStringLiteral("**Ma(0)**<Mv(@)Mv>*Sfile*0Ali*Sfile*17*Sfile*2");

// When the opening marker is missing, the value starts at index 7, so "ABCDEFGHIJKLMN" yields
// "HIJKLMN". When a value contains a later marker, the next field keeps running to the first
// closing marker after its own opening one.
INSTANTIATE_TEST_SUITE_P(
    Wire, FieldExtraction,
    ::testing::Values(
        FieldCase{"first field", kMa0, sfile(0), sfile(1), QStringLiteral("Ali")},
        FieldCase{"second field", kMa0, sfile(1), sfile(2), QStringLiteral("7")},
        FieldCase{"closing marker absent", kMa0, sfile(2), sfile(3), QString()},
        FieldCase{"closing marker before opening", QStringLiteral("x<Mv(@)Mv>*Sfile*1b*Sfile*0a"), sfile(0), sfile(1),
                  QString()},
        FieldCase{"empty value", QStringLiteral("x<Mv(@)Mv>*Sfile*0*Sfile*1"), sfile(0), sfile(1), QString()},
        // Without its opening marker the value runs from the eighth character.
        FieldCase{"opening marker absent", QStringLiteral("ABCDEFGHIJKLMN*Sfile*1rest"), sfile(0), sfile(1),
                  QStringLiteral("HIJKLMN")},
        FieldCase{"first occurrence wins", QStringLiteral("t<Mv(@)Mv>Sf(00)leoneSf(01)leSf(00)letwoSf(01)le"), sf(0),
                  sf(1), QStringLiteral("one")},
        // A value holding the next marker cuts its field short and shifts the next.
        FieldCase{"marker inside a value", QStringLiteral("t<Mv(@)Mv>*Sfile*0a*Sfile*1b*Sfile*1c*Sfile*2"), sfile(1),
                  sfile(2), QStringLiteral("b*Sfile*1c")},
        // A later marker standing first empties the earlier field; the later one still reads.
        FieldCase{"closing marker earlier in the line", QStringLiteral("t<Mv(@)Mv>fi(01)le2fi(02)lefi(00)le1"), fi(0),
                  fi(1), QString()},
        FieldCase{"field after an out of order one", QStringLiteral("t<Mv(@)Mv>fi(01)le2fi(02)lefi(00)le1"), fi(1),
                  fi(2), QStringLiteral("2")},
        FieldCase{"search covers the token", QStringLiteral("*Sfile*0in token*Sfile*1<Mv(@)Mv>"), sfile(0), sfile(1),
                  QStringLiteral("in token")},
        FieldCase{"arabic value", QStringLiteral("t<Mv(@)Mv>Se(00)nDمرحبا بكمSe(01)nD"), se(0), se(1),
                  QStringLiteral("مرحبا بكم")}),
    [](const auto &info) {
        // googletest test names allow only letters, digits and underscores, so every other
        // character becomes `_`.
        std::string name = info.param.name;
        for (char &c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(Wire, TokenIsTextBeforeTheFirstSeparator)
{
    EXPECT_EQ(messageToken(QStringLiteral("**ChAck**<Mv(@)Mv>")), QStringLiteral("**ChAck**"));
    // With no separator the token is empty.
    EXPECT_EQ(messageToken(QStringLiteral("abc")), QString());
    EXPECT_FALSE(hasSeparator(QStringLiteral("abc")));
    // Text after the closing `**` belongs to the token, so "OF" must not be cut off.
    EXPECT_EQ(messageToken(QStringLiteral("**Block(ID)**OF<Mv(@)Mv>x")), QStringLiteral("**Block(ID)**OF"));
    EXPECT_NE(messageToken(QStringLiteral("**Block(ID)**OF<Mv(@)Mv>x")), QStringLiteral("**Block(ID)**"));
    // Only the first separator ends the token.
    EXPECT_EQ(messageToken(QStringLiteral("a<Mv(@)Mv>b<Mv(@)Mv>c")), QStringLiteral("a"));
}

TEST(Wire, MarkerFamiliesAreEightCharacters)
{
    EXPECT_EQ(sfile(0), QStringLiteral("*Sfile*0"));
    // Indexes past 9 are written as letters, so 10 gives "A".
    EXPECT_EQ(sfile(10), QStringLiteral("*Sfile*A"));
    EXPECT_EQ(sfile2(13), QStringLiteral("*Sfile13"));
    EXPECT_EQ(sf(26), QStringLiteral("Sf(26)le"));
    EXPECT_EQ(se(3), QStringLiteral("Se(03)nD"));
    EXPECT_EQ(fi(7), QStringLiteral("fi(07)le"));
    EXPECT_EQ(ent(12), QStringLiteral("<EnT(C)>"));
    // Each of the six families yields exactly `kMarkerLength` characters.
    for (MarkerFn family : {sfile, sfile2, sf, se, fi, ent})
        EXPECT_EQ(family(0).size(), kMarkerLength);
}

TEST(Wire, BuilderProducesTokenSeparatorMarkersAndValues)
{
    // Marker n comes before value n and one more marker closes the last value; the integer 117 is
    // written as text.
    const QString line = LineBuilder(QStringLiteral("**Mute(Btn)**"), sfile)
                             .add(QStringLiteral("1"))
                             .add(QStringLiteral("Ali"))
                             .add(117)
                             .build();
    EXPECT_EQ(line, QStringLiteral("**Mute(Btn)**<Mv(@)Mv>*Sfile*01*Sfile*1Ali*Sfile*2117*Sfile*3"));
    // The index overload reads the value between marker 1 and marker 2.
    EXPECT_EQ(field(line, sfile, 1), QStringLiteral("Ali"));
    // With no values the line is just the token and the separator.
    EXPECT_EQ(LineBuilder(QStringLiteral("**ChAck**"), sfile).build(), QStringLiteral("**ChAck**<Mv(@)Mv>"));
}

TEST(Wire, OutboundFrameIsUtf8WithCrLf)
{
    const QString arabic = QStringLiteral("**Msg(All)**<Mv(@)Mv>مرحبا 😀");
    // Includes an emoji outside the BMP, so the UTF-8 round trip must keep four-byte characters
    // whole.
    const QByteArray bytes = encodeLine(arabic);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    LineReader reader;
    reader.feed(bytes);
    EXPECT_EQ(reader.next(), arabic);
}

TEST(Wire, LoginBreaksBecomeSingleCr)
{
    // Each CR LF and each LF CR becomes one CR; a lone CR stays, and a lone LF is left as it is.
    EXPECT_EQ(normaliseLoginBreaks(QStringLiteral("a\r\nb\n\rc\rd\ne")), QStringLiteral("a\rb\rc\rd\ne"));
    // LF CR first, then CR LF: "\r\n\r" is LF CR after a CR, giving "\r\r", not "\r".
    EXPECT_EQ(normaliseLoginBreaks(QStringLiteral("x\r\n\ry")), QStringLiteral("x\r\ry"));
}

TEST(Wire, LineBreakMarkerRoundTrip)
{
    const QString text = QStringLiteral("line one\r\nline two\nthree");
    // Encoding removes every LF; decoding gives CR LF for both kinds of break, so the lone LF in
    // "two\nthree" comes back as CR LF.
    const QString encoded = encodeLineBreaks(text);
    EXPECT_FALSE(encoded.contains(QLatin1Char('\n')));
    EXPECT_EQ(decodeLineBreaks(encoded), QStringLiteral("line one\r\nline two\r\nthree"));
}

TEST(LineReader, SplitsOnLfAndDropsOneCr)
{
    LineReader reader;
    reader.feed("one\r\ntw");
    // The first feed ends inside "two", so the reader must keep the partial line until its LF
    // arrives.
    reader.feed("o\nthr\ree\r\r\n\r\n\nfour");
    EXPECT_EQ(reader.next(), QStringLiteral("one"));
    EXPECT_EQ(reader.next(), QStringLiteral("two"));
    // Only the single CR before the LF is dropped, so the line keeps its inner CR and one of its
    // two trailing CRs.
    EXPECT_EQ(reader.next(), QStringLiteral("thr\ree\r"));  // a CR inside the line stays
    EXPECT_EQ(reader.next(), std::nullopt);                 // empty lines are ignored; "four" is not complete
    reader.feed("\n");
    EXPECT_EQ(reader.next(), QStringLiteral("four"));
}

TEST(LineReader, MultiByteCharacterSplitAcrossReads)
{
    const QByteArray bytes = QStringLiteral("سلام\n").toUtf8();
    LineReader reader;
    for (char byte : bytes)
        reader.feed(QByteArray(1, byte));
    EXPECT_EQ(reader.next(), QStringLiteral("سلام"));
}

TEST(LineReader, OversizedLineIsDroppedAndLaterLinesSurvive)
{
    struct Case {
        qsizetype length;
        bool kept;
    };
    // A line exactly at the limit is kept, and one byte more is dropped, as is a much longer line.
    for (const Case c : {Case{kMaxInboundLine, true}, Case{kMaxInboundLine + 1, false}, Case{200000, false}}) {
        LineReader reader;
        const QByteArray big(c.length, 'x');
        // Feed in odd chunk sizes so that the limit is crossed inside a chunk.
        const QByteArray stream = "before\n" + big + "\nafter<Mv(@)Mv>\n";
        // 777-byte chunks, so the limit is crossed inside a chunk rather than at a chunk boundary.
        for (qsizetype i = 0; i < stream.size(); i += 777)
            reader.feed(stream.mid(i, 777));
        EXPECT_EQ(reader.next(), QStringLiteral("before"));
        if (c.kept) {
            EXPECT_EQ(reader.next()->size(), c.length);
        }
        EXPECT_EQ(reader.next(), QStringLiteral("after<Mv(@)Mv>")) << c.length;
        // Exactly one line is counted as dropped, and the buffer never holds more than the limit.
        EXPECT_EQ(reader.droppedLines(), c.kept ? 0 : 1);
        EXPECT_LE(reader.pendingBytes(), kMaxInboundLine);
    }
}

TEST(LineReader, InvalidUtf8DoesNotDisturbTheNextLine)
{
    LineReader reader;
    // Invalid bytes still yield a line, and decoding them leaves the next line intact.
    reader.feed(QByteArray("\xff\xfe bad\n", 7) + "good\n");
    EXPECT_TRUE(reader.next().has_value());
    EXPECT_EQ(reader.next(), QStringLiteral("good"));
}

}  // namespace
