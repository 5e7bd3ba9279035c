#include "session/loginrules.h"

#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::login;

namespace {

QString units(std::initializer_list<char16_t> list)
{
    QString s;
    for (char16_t u : list)
        s += QChar(u);
    return s;
}

struct NameCase {
    const char *box;
    const char *title; // empty: accepted
    const char *detail;
};

TEST(LoginRules, NameChecksInBothLanguages)
{
    const NameCase english[] = {
        {"Ali", "", ""},
        {" Ali", "Error", "There are characters that are not allowed"},
        {"Ali ", "Error", "There are characters that are not allowed"},
        {"Al  i", "Error", "There are characters that are not allowed"},
        {"A", "Error", "The username must be two characters or more"},
        {"", "Error", "The username must be two characters or more"},
        {"Al i", "", ""},
    };
    for (const NameCase &c : english) {
        const auto result = checkName(QString::fromUtf8(c.box), QStringLiteral("2"));
        if (*c.title == 0) {
            EXPECT_FALSE(result.has_value()) << c.box;
            continue;
        }
        ASSERT_TRUE(result.has_value()) << c.box;
        EXPECT_EQ(result->title, QString::fromUtf8(c.title));
        EXPECT_EQ(result->detail, QString::fromUtf8(c.detail));
    }
    const auto arabic = checkName(QStringLiteral(" علي"), QStringLiteral("1"));
    ASSERT_TRUE(arabic);
    EXPECT_EQ(arabic->title, QStringLiteral("خطأ"));
    EXPECT_EQ(arabic->detail, QStringLiteral("توجد احرف غير مسموحة"));
    const auto shortArabic = checkName(QStringLiteral("ع"), QStringLiteral("1"));
    ASSERT_TRUE(shortArabic);
    EXPECT_EQ(shortArabic->detail, QStringLiteral("اسم المستخدم يجب ان يكون حرفين او اكثر"));
    // Other languages refuse with empty texts.
    const auto french = checkName(QStringLiteral("A"), QStringLiteral("3"));
    ASSERT_TRUE(french);
    EXPECT_TRUE(french->title.isEmpty());
    EXPECT_TRUE(french->detail.isEmpty());
}

TEST(LoginRules, NormaliseFoldsSpacesThreeTimesOver)
{
    EXPECT_EQ(normaliseName(QStringLiteral("  a  b  ")), QStringLiteral("a b"));
    // Three passes fold up to eight spaces into one.
    EXPECT_EQ(normaliseName(QStringLiteral("a        b")), QStringLiteral("a b"));
    EXPECT_EQ(normaliseName(QStringLiteral("a         b")), QStringLiteral("a  b"));
}

TEST(LoginRules, WhitelistHoldsExactlyTheAllowedUnits)
{
    EXPECT_EQ(allowedUnitCount(), 430);
    QString printable;
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        if (!isAllowedUnit(c))
            printable += QChar(c);
    EXPECT_EQ(printable, QStringLiteral("\"%';"));
    EXPECT_TRUE(isAllowedUnit(0x0621));
    EXPECT_TRUE(isAllowedUnit(0x063A));
    EXPECT_FALSE(isAllowedUnit(0x063B));
    EXPECT_TRUE(isAllowedUnit(0xFFE5));
    EXPECT_FALSE(isAllowedUnit(0x00A0));
    EXPECT_FALSE(isAllowedUnit(0xFE0F));
}

TEST(LoginRules, FilterReplacesWhatIsNotAllowed)
{
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("Al\"i;"), QStringLiteral("Al?i?")},
        {QStringLiteral("50%'s"), QStringLiteral("50??s")},
        {QStringLiteral("علي"), QStringLiteral("علي")},
        {QStringLiteral("Ali") + units({0x270C, 0xFE0F}), QStringLiteral("Ali") + units({0x270C, 0xFE0F})},
        {QStringLiteral("Ali") + units({0x270C}), QStringLiteral("Ali?")},
        {QStringLiteral("Ali") + units({0xFE0F}), QStringLiteral("Ali?")},
        {units({0x2666, 0xFE0F}), units({0x2666, 0xFE0F})},
        {units({0x2666}), units({0x2666})},
        {units({0x2694, 0xFE0F, 0x2668, 0xFE0F}), units({0x2694, 0xFE0F, 0x2668, 0xFE0F})},
        {QString::fromUcs4(U"\U0001F3BB\U0001F3A7\U0001F3A4\U0001F4AF\U0001D122"),
         QString::fromUcs4(U"\U0001F3BB\U0001F3A7\U0001F3A4\U0001F4AF\U0001D122")},
        // Other emoji are two units, each replaced.
        {QString::fromUcs4(U"\U0001F600"), QStringLiteral("??")},
        // A lone half of a kept pair is replaced.
        {units({0xD83C}), QStringLiteral("?")},
        {units({0xFE0F, 0x270C}), QStringLiteral("??")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(filterName(c.in), c.out) << c.in.toStdString();
}

TEST(LoginRules, IconsWrapAround)
{
    EXPECT_EQ(nextIcon(44), 0);
    EXPECT_EQ(previousIcon(0), 44);
    EXPECT_EQ(nextIcon(3), 4);
    EXPECT_EQ(previousIcon(3), 2);
}

TEST(LoginRules, RankLayouts)
{
    EXPECT_EQ(layoutFor(Rank::Guest).windowHeight, 240);
    EXPECT_EQ(layoutFor(Rank::Member).windowHeight, 248);
    EXPECT_EQ(layoutFor(Rank::Registered).windowHeight, 277);
    EXPECT_EQ(layoutFor(Rank::Member).roomPasswordTop, 161);
    EXPECT_EQ(layoutFor(Rank::Registered).roomPasswordTop, 191);
    EXPECT_EQ(layoutFor(Rank::Registered).namePasswordTop, 161);
    EXPECT_EQ(layoutFor(Rank::Guest).errorPanelHeight, 143);
    EXPECT_EQ(layoutFor(Rank::Member).errorPanelHeight, 151);
    EXPECT_EQ(layoutFor(Rank::Registered).errorPanelHeight, 180);
    EXPECT_EQ(rankCode(Rank::Registered), QStringLiteral("3"));
    EXPECT_EQ(rankFromCode(QStringLiteral("2")), Rank::Member);
    EXPECT_FALSE(rankFromCode(QStringLiteral("4")).has_value());
}

TEST(LoginRules, FixedTexts)
{
    EXPECT_EQ(serverClosed(QStringLiteral("1")).title, QStringLiteral("الخادم مغلق"));
    EXPECT_EQ(serverClosed(QStringLiteral("1")).detail, QStringLiteral("لا يوجد اتصال بالخادم يرجى المحاولة لاحقاً"));
    EXPECT_EQ(serverClosed(QStringLiteral("2")).title, QStringLiteral("SERVER CLOSED"));
    EXPECT_EQ(serverClosed(QStringLiteral("2")).detail,
              QStringLiteral("No connection to the server, please try again later"));
    EXPECT_EQ(newVersion(QStringLiteral("2")).detail,
              QStringLiteral("New version is available ,, Do you want to update the current version?"));
    EXPECT_EQ(accountDeletedText(QStringLiteral("1")), QStringLiteral("تم حذف الحساب"));
    EXPECT_TRUE(accountSavedText(QStringLiteral("4")).isEmpty());
}

TEST(LoginRules, AFailedConnectNamesTheRoomAndTheAddress)
{
    const RoomEndpoint where{QStringLiteral("5"), QStringLiteral("chat.example.org"), QStringLiteral("15005")};
    struct Case {
        QString lang, title, detail;
    };
    const Case cases[] = {
        {QStringLiteral("2"), QStringLiteral("Connection failed"),
         QStringLiteral("The server did not answer the connection request. Check your network and try again\n"
                        "Room 5 did not answer at chat.example.org:15005.")},
        {QStringLiteral("1"), QStringLiteral("تعذر الاتصال"),
         QStringLiteral("لم يرد الخادم على طلب الاتصال، تأكد من اتصالك بالشبكة وحاول مرة أخرى\n"
                        "لم ترد الغرفة 5 على العنوان chat.example.org:15005")},
        {QStringLiteral("3"), QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang.toStdString());
        const Message m = connectFailed(c.lang, where);
        EXPECT_EQ(m.title, c.title);
        EXPECT_EQ(m.detail, c.detail);
    }
}

TEST(LoginRules, AFailedPageNamesThePageTheAddressAndTheReason)
{
    PageFailure refused;
    refused.kind = PageFailure::Kind::Refused;
    refused.url = QUrl(QStringLiteral("http://web.example:8380/root/getusers.php?room=5&time=1&name=Ali"));
    PageFailure silent;
    silent.kind = PageFailure::Kind::NoAnswer;
    silent.timeoutMs = 20000;
    silent.url = QUrl(QStringLiteral("https://web.example/root/getsetting.php?room=5&name=Ali"));
    PageFailure missing;
    missing.kind = PageFailure::Kind::HttpError;
    missing.status = 404;
    missing.url = QUrl(QStringLiteral("http://web.example/root/getusers.php?room=5"));
    struct Case {
        const char *name;
        QString lang;
        LoginPage page;
        PageFailure failure;
        QString detail;
    };
    const Case cases[] = {
        {"users refused, English", QStringLiteral("2"), LoginPage::Users, refused,
         QStringLiteral("The room's user list could not be loaded from http://web.example:8380/root/getusers.php.\n"
                        "The connection was refused.\nCheck the network or the tarnelo.ini file, then log in again.")},
        {"settings silent, English", QStringLiteral("2"), LoginPage::Settings, silent,
         QStringLiteral("The room's settings could not be loaded from https://web.example/root/getsetting.php.\n"
                        "No answer came within 20 s.\nCheck the network or the tarnelo.ini file, then log in again.")},
        {"users missing, Arabic", QStringLiteral("1"), LoginPage::Users, missing,
         QStringLiteral("تعذر تحميل قائمة المستخدمين من http://web.example/root/getusers.php\n"
                        "ردّ الخادم بالخطأ 404.\nتحقق من الشبكة أو من ملف tarnelo.ini ثم ادخل مرة أخرى")},
        {"settings silent, Arabic", QStringLiteral("1"), LoginPage::Settings, silent,
         QStringLiteral("تعذر تحميل إعدادات الغرفة من https://web.example/root/getsetting.php\n"
                        "لم يصل أي رد خلال 20 ثانية.\nتحقق من الشبكة أو من ملف tarnelo.ini ثم ادخل مرة أخرى")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Message m = pageFailed(c.lang, c.page, c.failure);
        EXPECT_EQ(m.title, c.lang == QLatin1String("1") ? QStringLiteral("تعذر الدخول")
                                                        : QStringLiteral("Could not enter the room"));
        EXPECT_EQ(m.detail, c.detail);
        EXPECT_FALSE(m.detail.contains(QStringLiteral("Ali"))); // the query stays out of the message
    }
}

} // namespace
