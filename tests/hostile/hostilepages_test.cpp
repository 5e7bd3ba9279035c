// Pages and pictures from a hostile web host: every reply is read up to its cap and
// no further, the user is told why in the interface's language, and the next
// normal page works again.

#include "admin/adminpages.h"
#include "admin/banlistpage.h"
#include "admin/profileviewer.h"
#include "hostileserver.h"
#include "session/loginpages.h"
#include "session/pagefailure.h"
#include "session/pageloader.h"
#include "session/picturecheck.h"
#include "session/replylimit.h"
#include "testenv.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

using namespace tarnelo;
using test::HostileReply;
using test::HostileServer;

namespace {

constexpr qint64 kInFlight = test::kInFlightBytes;

QByteArray smallPng()
{
    QImage image(3, 5, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// One line of the user list page as a busy real room writes it: every field
// filled, an Arabic nickname and status in their address form.
QByteArray userRecord(int n)
{
    const QByteArray arabicName = QUrl::toPercentEncoding(QStringLiteral("زائر_محمد_%1").arg(n));
    const QByteArray values[26] = {arabicName,
                                   "192.168." + QByteArray::number(n % 250) + "." + QByteArray::number(n % 200),
                                   "1",
                                   "0",
                                   "0",
                                   "1",
                                   QUrl::toPercentEncoding(QStringLiteral("مشغول قليلاً")),
                                   "https://pictures.example.net/PCUPC/pics/" + QByteArray::number(n) + "_photo.jpg",
                                   "$00FF8800",
                                   "12",
                                   "3",
                                   "2",
                                   "111111110000000",
                                   "0",
                                   "0",
                                   "1",
                                   "0",
                                   "0",
                                   "0",
                                   "0",
                                   "0",
                                   "64",
                                   QUrl::toPercentEncoding(QStringLiteral("السعودية")),
                                   "Saudi%20Arabia",
                                   "0",
                                   "1"};
    QByteArray line;
    for (int f = 0; f < 26; ++f)
        line += "Sf(" + QByteArray::number(f).rightJustified(2, '0') + ")le" + values[f];
    return line + "Sf(26)le\n";
}

bool arabicScript(const QString &text)
{
    for (const QChar c : text)
        if (c.script() == QChar::Script_Arabic)
            return true;
    return false;
}

struct Outcome {
    std::optional<QString> body;
    std::optional<PageFailure> failure;
};

Outcome load(PageLoader &loader, const QUrl &url, int timeoutMs = 30000)
{
    Outcome out;
    QObject guard;
    QObject::connect(&loader, &PageLoader::loaded, &guard, [&](const QString &text) { out.body = text; });
    QObject::connect(&loader, &PageLoader::failed, &guard, [&](const PageFailure &f) { out.failure = f; });
    loader.navigate(url);
    EXPECT_TRUE(test::waitUntil([&] { return out.body || out.failure; }, timeoutMs)) << url.toString().toStdString();
    return out;
}

HostileReply hostile(const QString &path)
{
    if (path.startsWith(u"/endless"))
        return {HostileReply::Kind::Endless, QByteArray(64 * 1024, 'u'), "text/plain"};
    if (path.startsWith(u"/huge"))
        return {HostileReply::Kind::HugeLength, {}, "text/plain"};
    return {HostileReply::Kind::Body, "Sf(00)leSaraSf(01)le\n", "text/plain"};
}

} // namespace

// A page that never ends, and one that announces a terabyte: the loader stops at
// its cap (the announced one before a byte of it), fails as too large, and the
// same loader then loads a normal page.
TEST(HostilePages, ThePageLoaderStopsAtItsCapAndGoesOn)
{
    HostileServer server(hostile);
    QNetworkAccessManager network;
    PageLoader loader(&network);
    constexpr qint64 cap = 2 * replycap::kMiB;
    loader.setMaxBytes(cap);

    const Outcome endless = load(loader, QUrl(server.base() + QStringLiteral("/endless")));
    ASSERT_TRUE(endless.failure);
    EXPECT_EQ(endless.failure->kind, PageFailure::Kind::TooLarge);
    EXPECT_EQ(endless.failure->maxBytes, cap);
    EXPECT_FALSE(loader.isLoading());
    // Stopped at the cap: what the server got onto the wire beyond it is its own
    // queue and the socket buffers, never the page.
    EXPECT_LT(server.bytesSent(), cap + kInFlight);
    ASSERT_TRUE(test::waitUntil([&] { return server.openStreams() == 0; }, 10000)) << "the client kept reading";
    const qint64 sentThen = server.bytesSent();
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(server.bytesSent(), sentThen);

    const qint64 before = server.bytesSent();
    const Outcome announced = load(loader, QUrl(server.base() + QStringLiteral("/huge")));
    ASSERT_TRUE(announced.failure);
    EXPECT_EQ(announced.failure->kind, PageFailure::Kind::TooLarge);
    EXPECT_EQ(server.bytesSent(), before);

    const Outcome normal = load(loader, QUrl(server.base() + QStringLiteral("/users")));
    ASSERT_TRUE(normal.body);
    EXPECT_EQ(normal.body->trimmed(), QStringLiteral("Sf(00)leSaraSf(01)le"));
}

// The message names the cap, in the interface's language only, and the login
// window's own message carries it.
TEST(HostilePages, TooLargeIsSaidInTheInterfaceLanguage)
{
    PageFailure failure;
    failure.kind = PageFailure::Kind::TooLarge;
    failure.maxBytes = replycap::kUserListPage;
    failure.url = QUrl(QStringLiteral("http://127.0.0.1:1/web/getusers.php?room=1&time=1"));
    const struct {
        const char *lang;
        bool arabic;
        const char *size;
    } cases[] = {{"1", true, "128 ميغابايت"}, {"2", false, "128 MB"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang);
        const QString reason = pageFailureReason(failure, c.arabic);
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.size))) << reason.toStdString();
        EXPECT_EQ(arabicScript(reason), c.arabic) << reason.toStdString();
        const login::Message message = login::pageFailed(QString::fromLatin1(c.lang), login::LoginPage::Users, failure);
        EXPECT_TRUE(message.detail.contains(reason)) << message.detail.toStdString();
        EXPECT_EQ(arabicScript(message.detail), c.arabic);
        const QString picture = overLimitText(LimitedContent::Picture, replycap::kPictureBytes, c.arabic);
        EXPECT_EQ(arabicScript(picture), c.arabic);
        EXPECT_NE(picture, reason);
    }
}

// The login pages keep their caps, and the user list page of 100,000 users of a
// busy room fits under its cap and loads whole.
TEST(HostilePages, TheUserListOfAHundredThousandUsersLoads)
{
    LoginPages pages(nullptr);
    EXPECT_EQ(pages.wb1().maxBytes(), replycap::kSettingsPage);
    EXPECT_EQ(pages.wb2().maxBytes(), replycap::kUserListPage);

    constexpr int users = 100000;
    QByteArray page;
    page.reserve(qsizetype(userRecord(users).size() + 8) * users);
    for (int n = 1; n <= users; ++n)
        page += userRecord(n);
    ASSERT_LT(page.size(), replycap::kUserListPage);
    HostileServer server([&](const QString &) { return HostileReply{HostileReply::Kind::Body, page, "text/plain"}; });
    const Outcome outcome = load(pages.wb2(), QUrl(server.base() + QStringLiteral("/getusers.php?room=1")), 60000);
    ASSERT_TRUE(outcome.body) << (outcome.failure ? pageFailureReason(*outcome.failure, false).toStdString() : "");
    EXPECT_EQ(outcome.body->count(QLatin1Char('\n')), users);
}

// The administration lists stop at their cap too, and say so.
TEST(HostilePages, AdministrationListsStopAtTheirCap)
{
    HostileServer server(hostile);
    QNetworkAccessManager network;
    admin::AdminPageFetcher fetcher(&network);
    fetcher.setWebBase(server.base());
    fetcher.setRoomSource([] { return QStringLiteral("1"); });
    int failures = 0;
    QObject::connect(&fetcher, &admin::AdminPageFetcher::failed, [&] { ++failures; });
    fetcher.request(admin::kAccountsMarker, QStringLiteral("/endless?room="));
    ASSERT_TRUE(test::waitUntil([&] { return failures == 1; }, 60000));
    EXPECT_EQ(fetcher.lastFailureCap(), replycap::kAdminPage);
    EXPECT_LT(server.bytesSent(), replycap::kAdminPage + kInFlight);
    ASSERT_TRUE(test::waitUntil([&] { return server.openStreams() == 0; }, 10000));
    int loaded = 0;
    QObject::connect(&fetcher, &admin::AdminPageFetcher::loaded, [&] { ++loaded; });
    fetcher.request(admin::kAccountsMarker, QStringLiteral("/getadmin.php?room="));
    ASSERT_TRUE(test::waitUntil([&] { return loaded == 1; }, 10000));
    EXPECT_EQ(fetcher.lastFailureCap(), 0);
}

// What a picture's header says decides, before anything is decoded.
TEST(PictureCheck, HeaderSizeAndBytesDecide)
{
    using V = PictureCheck::Verdict;
    const struct {
        const char *name;
        QByteArray bytes;
        qint64 maxBytes;
        V verdict;
    } cases[] = {
        {"small png", smallPng(), replycap::kPictureBytes, V::Fine},
        {"4096 square", test::pngOfSize(4096, 4096), replycap::kPictureBytes, V::Fine},
        {"20000 square", test::pngOfSize(20000, 20000), replycap::kPictureBytes, V::TooManyPixels},
        {"7900 square", test::pngOfSize(7900, 7900), replycap::kPictureBytes, V::TooManyPixels},
        {"long side", test::pngOfSize(8193, 16), replycap::kPictureBytes, V::TooManyPixels},
        {"over the bytes", smallPng(), 10, V::TooLarge},
        {"not a picture", QByteArray("<html>hello</html>"), replycap::kPictureBytes, V::Unreadable},
        {"cut header", smallPng().left(20), replycap::kPictureBytes, V::Unreadable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PictureCheck check;
        const QImage image = decodeCheckedPicture(c.bytes, c.maxBytes, &check);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(image.isNull(), c.verdict != V::Fine);
        EXPECT_EQ(pictureRefusalText(check, c.maxBytes, false).isEmpty(), c.verdict == V::Fine);
        if (c.verdict != V::Fine) {
            EXPECT_TRUE(arabicScript(pictureRefusalText(check, c.maxBytes, true)));
            EXPECT_FALSE(arabicScript(pictureRefusalText(check, c.maxBytes, false)));
        }
    }
}

// The profile viewer: a profile page that never ends, a picture bomb, a picture
// that never ends. Each leaves the loading panel with a message in the
// interface's language; a normal profile then shows its picture.
TEST(HostileProfile, TheViewerSaysWhyAndShowsTheNextProfile)
{
    const QByteArray bomb = test::pngOfSize(7900, 7900);
    const QByteArray ok = smallPng();
    HostileServer *serverPtr = nullptr;
    HostileServer server([&](const QString &path) -> HostileReply {
        if (path.startsWith(u"/endless"))
            return {HostileReply::Kind::Endless, {}, "text/html"};
        if (path == u"/pic/bomb.png")
            return {HostileReply::Kind::Body, bomb, "image/png"};
        if (path == u"/pic/ok.png")
            return {HostileReply::Kind::Body, ok, "image/png"};
        // A profile page whose picture is the rest of its path.
        QByteArray page;
        for (int n = 1; n <= 16; ++n) {
            page += "*En(" + QByteArray::number(n).rightJustified(2, '0') + ")*";
            if (n == 1)
                page += (serverPtr->base() + path.mid(QStringLiteral("/profile").size())).toUtf8();
            else if (n < 16)
                page += "1";
        }
        return {HostileReply::Kind::Body, page, "text/plain"};
    });
    serverPtr = &server;

    for (const char *lang : {"1", "2"}) {
        SCOPED_TRACE(lang);
        const bool arabic = QLatin1String(lang) == QLatin1String("1");
        admin::AdminContext ctx;
        ctx.language = [lang] { return QString::fromLatin1(lang); };
        ctx.pictureHosts = {server.base()};
        const struct {
            const char *path;
            bool shown;
        } cases[] = {{"/endless", false},
                     {"/profile/pic/bomb.png", false},
                     {"/profile/endless.png", false},
                     {"/profile/pic/ok.png", true}};
        auto *viewer = new admin::TfrmUserProfile(ctx);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.path);
            bool shown = false;
            QObject guard;
            QObject::connect(viewer, &admin::TfrmUserProfile::pictureShown, &guard, [&] { shown = true; });
            viewer->load(QStringLiteral("Sara"), server.base() + QString::fromLatin1(c.path));
            if (c.shown) {
                ASSERT_TRUE(test::waitUntil([&] { return shown; }, 20000));
                EXPECT_FALSE(viewer->isLoading());
                EXPECT_TRUE(viewer->loadState().isEmpty());
                continue;
            }
            ASSERT_TRUE(test::waitUntil([&] { return !viewer->loadState().isEmpty(); }, 20000));
            EXPECT_TRUE(viewer->isLoading()); // the panel stays, with its message
            EXPECT_EQ(arabicScript(viewer->loadState()), arabic) << viewer->loadState().toStdString();
            EXPECT_FALSE(shown);
            EXPECT_TRUE(test::waitUntil([&] { return server.openStreams() == 0; }, 10000));
        }
        viewer->close();
    }
    // Three endless replies, each stopped at its cap (a page of 1 MB, pictures of 8 MB).
    EXPECT_LT(server.bytesSent(),
              2 * (replycap::kProfilePage + replycap::kPictureBytes + 2 * kInFlight) + 2 * bomb.size());
}

// The ban lists read through the same kind of loader: a list too large to read
// leaves the list empty with the reason under it, in the interface's language.
TEST(HostilePages, BanListsSayWhyTheyAreEmpty)
{
    HostileServer server(hostile);
    QNetworkAccessManager network;
    for (const char *lang : {"1", "2"}) {
        SCOPED_TRACE(lang);
        admin::BanListHooks hooks;
        hooks.webBase = server.base() + QStringLiteral("/endless/");
        hooks.language = [lang] { return QString::fromLatin1(lang); };
        admin::BanListPage page(&network, hooks);
        auto *state = page.findChild<QLabel *>(QStringLiteral("lblListState"));
        ASSERT_NE(state, nullptr);
        page.open();
        ASSERT_TRUE(test::waitUntil([&] { return !state->isHidden(); }, 60000));
        EXPECT_EQ(arabicScript(state->text()), QLatin1String(lang) == QLatin1String("1"))
            << state->text().toStdString();
        EXPECT_EQ(state->textFormat(), Qt::PlainText);
        ASSERT_TRUE(test::waitUntil([&] { return server.openStreams() == 0; }, 10000));
    }
    // Opening asks once for the list, and the first tab asks again.
    EXPECT_LT(server.bytesSent(), 4 * (replycap::kAdminPage + kInFlight));
}
