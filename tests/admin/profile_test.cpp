// Profiles and passwords as data: the page fields, the about-me both ways, the name
// style, the picture fit and the password checks and lines.
#include "admin/profile.h"

#include <gtest/gtest.h>

using namespace tarnelo::admin;

// Checks the pure profile and password helpers against hand-built inputs. Each test feeds one
// helper family a literal and compares the result. The helpers covered are the parsing of the
// numbered profile page, the about-me text converted in both directions, name styles, window
// heights, icon and status indices, picture fitting, duration wording, password dialog checks and
// the change-password line. Language codes "1" and "2" choose the Arabic and the English outputs.
TEST(ProfilePage, FieldsBetweenNumberedMarkers)
{
    // Two leading spaces and two trailing ones surround the markers, so the parser is shown to
    // find fields that are not flush with the page edges.
    QString page = QStringLiteral("  ");
    for (int n = 1; n <= 16; ++n) {
        if (n == 4)
            continue; // a missing marker empties the fields on both sides of it
        // Markers are zero-padded to two digits, so field 1 is written as "*En(01)*v1".
        page += QStringLiteral("*En(%1)*").arg(n, 2, 10, QLatin1Char('0')) + QStringLiteral("v%1").arg(n);
    }
    // Field 14 carries the about-me encoding: "↕↕↕" as a line break and "&lt;" as an escaped
    // character.
    page.replace(QStringLiteral("v14"), QStringLiteral("a↕↕↕b &lt;3"));
    const QStringList f = parseProfilePage(page + QStringLiteral("  "));
    EXPECT_EQ(f.value(1), QStringLiteral("v1"));
    EXPECT_EQ(f.value(2), QStringLiteral("v2"));
    // Fields 3 and 4 both come back empty because marker 4 is absent, while field 5 is unaffected.
    EXPECT_TRUE(f.value(3).isEmpty());
    EXPECT_TRUE(f.value(4).isEmpty());
    EXPECT_EQ(f.value(5), QStringLiteral("v5"));
    EXPECT_EQ(f.value(14), QStringLiteral("a↕↕↕b &lt;3"));
    EXPECT_EQ(f.value(15), QStringLiteral("v15"));
    // The window form turns "↕↕↕" into CRLF and unescapes "&lt;" to "<".
    EXPECT_EQ(aboutMeForWindow(f.value(14)), QStringLiteral("a\r\nb <3"));
    // The viewer form also decodes "%20" to a space and "&gt;" to ">".
    EXPECT_EQ(aboutMeForViewer(QStringLiteral("x%20y↕↕↕&gt;")), QStringLiteral("x y\r\n>"));
    // What the window shows goes back out as it came in.
    EXPECT_EQ(encodeAboutMe(aboutMeForWindow(f.value(14))), f.value(14));
}

TEST(ProfileWindow, NameStyleHeightIconsAndStatus)
{
    // Style "8" is plain black and "9" is bold, so neighbouring codes differ only in weight.
    EXPECT_EQ(nameStyle(QStringLiteral("8")).colour, QStringLiteral("#000000"));
    EXPECT_FALSE(nameStyle(QStringLiteral("8")).bold);
    EXPECT_TRUE(nameStyle(QStringLiteral("9")).bold);
    EXPECT_EQ(nameStyle(QStringLiteral("1")).colour, QStringLiteral("#B4499E"));
    EXPECT_FALSE(nameStyle(QStringLiteral("0")).permissionsShown);
    // The height depends on both arguments: 200 when both are "0", 460 for a second argument of
    // "3" and 485 for a first argument of "2".
    EXPECT_EQ(profileWindowHeight(QStringLiteral("0"), QStringLiteral("0")), 200);
    EXPECT_EQ(profileWindowHeight(QStringLiteral("0"), QStringLiteral("3")), 460);
    EXPECT_EQ(profileWindowHeight(QStringLiteral("2"), QStringLiteral("0")), 485);
    // Icons wrap around at both ends, so the indices run from 0 to 44.
    EXPECT_EQ(nextIcon(44), 0);
    EXPECT_EQ(previousIcon(0), 44);
    // Status codes and item positions are not the same order, so both mappings are checked, along
    // with a code that has no item.
    EXPECT_EQ(itemOfStatusCode(2), 3); // Busy is the fourth item
    EXPECT_EQ(statusCodeOfItem(2), 4); // the third item is Eating
    EXPECT_EQ(itemOfStatusCode(6), -1);
}

TEST(ProfileViewer, PictureFitsTheBox)
{
    // The picture keeps its aspect ratio inside a 160 by 160 box and is centred. 320x160 halves to
    // 160x80, which leaves (160-80)/2 = 40 above it.
    EXPECT_EQ(fitPicture({320, 160}), QRect(0, 40, 160, 80));
    EXPECT_EQ(fitPicture({100, 200}), QRect(40, 0, 80, 160));
    // Small pictures are enlarged to fill the box, not shown at their own size.
    EXPECT_EQ(fitPicture({50, 50}), QRect(0, 0, 160, 160));
    // The file name is taken from between SFILE00 and SFILE01, and a reply without those markers
    // gives an empty name.
    EXPECT_EQ(uploadedPicture(QStringLiteral("xxSFILE00abc.jpgSFILE01")), QStringLiteral("abc.jpg"));
    EXPECT_TRUE(uploadedPicture(QStringLiteral("ERROR")).isEmpty());
}

TEST(ProfileViewer, DurationsInTheInterfacesLanguage)
{
    const struct {
        const char *page, *arabic;
    } cases[] = {{"3 Days", "3 يوم"},   {"1 Hours", "1 ساعة"}, {"5 Mins", "5 دقيقة"}, {"0 Secs", "0 ثانية"},
                 {"Forever", "دائم"},   {"a Mins", "a Mins"},  {"Mins", "Mins"},       {"", ""}};
    // Language "1" translates the unit word, while "2" returns the page text unchanged. A count
    // that is not a number, a missing count or empty input passes through as it is.
    for (const auto &c : cases) {
        const QString page = QString::fromUtf8(c.page);
        EXPECT_EQ(durationForViewer(page, QStringLiteral("1")), QString::fromUtf8(c.arabic)) << c.page;
        EXPECT_EQ(durationForViewer(page, QStringLiteral("2")), page) << c.page;
    }
}

TEST(PasswordDialog, ChecksAndLines)
{
    struct Case {
        const char *current, *next, *confirm;
        bool roomCode;
        const char *code;
        PasswordCheck result;
    };
    // With these inputs, a three-character current password and a three-digit room code both count
    // as incomplete, while four characters pass. A confirmation that differs gives a mismatch.
    const Case cases[] = {
        {"abcd", "efgh", "efgh", false, "", PasswordCheck::Ok},
        {"abc", "efgh", "efgh", false, "", PasswordCheck::Incomplete},
        {"abcd", "efgh", "efgh", true, "123", PasswordCheck::Incomplete},
        {"abcd", "efgh", "efgx", false, "", PasswordCheck::Mismatch},
        {"abcd", "efgh", "efgh", true, "1234", PasswordCheck::Ok},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkPasswordDialog(QString::fromLatin1(c.current), QString::fromLatin1(c.next),
                                      QString::fromLatin1(c.confirm), c.roomCode, QString::fromLatin1(c.code)),
                  c.result);
    EXPECT_EQ(passwordCheckMessage(PasswordCheck::Incomplete, QStringLiteral("2")),
              QStringLiteral("Please complete the information"));
    EXPECT_EQ(passwordCheckMessage(PasswordCheck::Incomplete, QStringLiteral("1")),
              QStringLiteral("يرجى اكمال المعلومات"));
    EXPECT_EQ(passwordCheckMessage(PasswordCheck::Mismatch, QStringLiteral("2")),
              QStringLiteral("The new password does not match"));
    EXPECT_EQ(passwordCheckMessage(PasswordCheck::Mismatch, QStringLiteral("1")),
              QStringLiteral("الباسورد الجديد غير متطابق"));
    // A language code other than "1" or "2" gives no message.
    EXPECT_TRUE(passwordCheckMessage(PasswordCheck::Mismatch, QStringLiteral("3")).isEmpty());

    // "MASTER" shows the room code, while "Master1" does not.
    EXPECT_TRUE(showsRoomCode(QStringLiteral("MASTER")));
    EXPECT_FALSE(showsRoomCode(QStringLiteral("Master1")));
    EXPECT_EQ(passwordKind(false, QStringLiteral("7")), PasswordKind::Root);
    EXPECT_EQ(passwordKind(false, QStringLiteral("3")), PasswordKind::Admin);
    // For a root change, the fifth-position text does not appear in the line. The fields are the
    // old password, the new one, an empty slot, the rank, the name and "M", with each one
    // introduced by a numbered Sfile marker.
    EXPECT_EQ(changePasswordLine(PasswordKind::Root, QStringLiteral("old1"), QStringLiteral("new1"),
                                 QStringLiteral("ignored"), QStringLiteral("7"), QStringLiteral("Ali"),
                                 QStringLiteral("M")),
              QStringLiteral("**change(Password)root**<Mv(@)Mv>*Sfile00old1*Sfile01new1*Sfile02*Sfile037*Sfile04Ali"
                             "*Sfile05M*Sfile06"));
}
