// Record fields survive the client's name decoding and never break the record.
#include <records.h>
#include <room/chatformat.h>
#include <session/wire.h>

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tarnelo::test {
namespace {

TEST(RecordField, ClientDecodingGivesTheTextBackAndNoMarkerSurvives)
{
    const QStringList texts = {
        "plain",
        "with space and 100% sure",
        "a&b <i>c</i> \"q\" #1 $2 (x) *y* +z ,.-/:;=?@[\\]^_`",
        QStringLiteral("نص عربي ✌️"),
        "Sf(01)le inside",
        "separator <Mv(@)Mv> inside",
        "*Sfile*1 and <EnT(3)>",
        "%2526 stays as typed",
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString encoded = service::encodeRecordField(text);
        EXPECT_EQ(chat::UrlToName(encoded), text);
        EXPECT_FALSE(encoded.contains(QRegularExpression("Sf\\(\\d\\d\\)le|<Mv\\(@\\)Mv>|\\*Sfile|<EnT")));
    }
    // Line breaks cannot stay in a one-line record.
    EXPECT_FALSE(service::encodeRecordField("a\r\nb").contains('\n'));
}

TEST(RecordField, JoinRecordCarriesMuteSecondsAndTurnOnlyWhereTheyBelong)
{
    service::UserState u;
    u.name = "Sami";
    u.machine = "M1";
    u.rank = 2;
    u.mic = 1;
    u.turnStartMs = 1000000;
    u.turnSeconds = 120;
    u.muteText = true;
    u.muteUntilMs = 1000000 + 50500;
    u.loginAtMs = 1000000 - 7000;
    const qint64 now = 1000000 + 20000;
    const QString join = service::joinRecordLine(u, 77, now);
    EXPECT_EQ(wire::field(join, wire::sf, 5), "27"); // seconds connected
    EXPECT_EQ(wire::field(join, wire::sf, 16), "1");
    EXPECT_EQ(wire::field(join, wire::sf, 20), "31"); // mute seconds left, rounded up
    EXPECT_EQ(wire::field(join, wire::sf, 24), "PC");
    EXPECT_EQ(wire::field(join, wire::sf, 25), "77");
    const QString page = service::pageRecord(u, now);
    EXPECT_EQ(wire::field(page, wire::sf, 24), "100"); // turn seconds left
    EXPECT_EQ(wire::field(page, wire::sf, 25), "PC");
    // A timed mute that has run out shows as none.
    const QString later = service::pageRecord(u, 1000000 + 60000);
    EXPECT_EQ(wire::field(later, wire::sf, 16), "0");
    EXPECT_EQ(wire::field(later, wire::sf, 20), "0");
}

} // namespace
} // namespace tarnelo::test
