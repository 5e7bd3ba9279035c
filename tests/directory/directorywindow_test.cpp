// The directory window offscreen: what it shows from the served pages, and what
// clicks, typing and the caption boxes do. Opening a room goes all the way through
// the desktop's URL handling to the handler registered for the scheme.
#include "directory/directorywindow.h"
#include "directory/schemeregistration.h"
#include "directory/tiles.h"
#include "directorysample.h"
#include "pageserver.h"
#include "session/keystore.h"
#include "session/usersettings.h"
#include "languagecheck.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

using namespace tarnelo;
using namespace tarnelo::directory;
using tarnelo::test::PageReply;

namespace {

// Serves the two directory pages through a local page server, built from the networks and rooms
// members, so a test can change those members before calling open(). The timeout and the first
// retry pause are members for the same reason.
class DirectoryWindow : public ::testing::Test {
protected:
    DirectoryWindow()
        : server([this](const QUrl &url) -> PageReply {
              if (url.path() == QLatin1String("/Rooms/getnetwork.php"))
                  return {200, service::directoryNetworkPage(networks, rooms).toUtf8()};
              if (url.path() == QLatin1String("/Rooms/getAllRooms.php"))
                  return {200, service::directoryRoomsPage(rooms).toUtf8()};
              return {404, {}};
          })
    {
    }

    // The sync is asserted so that open() surely starts in this language.
    void setLanguage(const QString &code)
    {
        KeyStore store(settingsKeyPath());
        store.setValue(QStringLiteral("LANG"), code);
        ASSERT_TRUE(store.sync());
    }

    // Builds the directory and then the window on it, from the current members. dir is declared
    // before window, so the default destruction removes the window first.
    Tfrmmain &open(bool recordOpenedUrls = true, int startDelayMs = 0)
    {
        RoomDirectory::Options options;
        options.directoryBase = server.base();
        options.requestTimeoutMs = requestTimeoutMs;
        options.retryFirstMs = retryFirstMs;
        options.site = QStringLiteral("http://site.example/");
        options.favouritesPath = home.dataDir() + QStringLiteral("/Tarnelo/fav.dat");
        options.startDelayMs = startDelayMs;
        dir = std::make_unique<RoomDirectory>(options);
        window = std::make_unique<Tfrmmain>(*dir);
        // With recordOpenedUrls false, the directory's own opener stays in place; the scheme test
        // needs it to reach the desktop's handler.
        if (recordOpenedUrls)
            dir->setOpener([this](const QUrl &url) {
                opened << url;
                return true;
            });
        // The window is shown before start(), so it is visible while the first request is pending.
        window->show();
        dir->start();
        return *window;
    }

    bool settled()
    {
        return test::waitUntil([this] { return !dir->requestPending() && !dir->loadingVisible(); }, 15000);
    }

    static void clickTile(QListView *view, int row, bool onStar = false)
    {
        // For the star, the hit point comes from the tile rectangle inset by 2 px at the sides and
        // 1 px at top and bottom, in the view's layout direction. Otherwise the click lands on the
        // tile's centre.
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        const QPoint at =
            onStar ? TfrmROM::starRect(rect.adjusted(2, 1, -2, -1), view->layoutDirection()).center() : rect.center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    test::IsolatedHome home;
    QList<service::DirectoryNetwork> networks = test::sampleNetworks();
    QList<service::DirectoryRoom> rooms = test::sampleRooms();
    test::PageServer server;
    // 15 s per request and 2 s before the first retry, unless a test lowers them before open().
    int requestTimeoutMs = 15000;
    int retryFirstMs = 2000;
    std::unique_ptr<RoomDirectory> dir;
    std::unique_ptr<Tfrmmain> window;
    QList<QUrl> opened;
};

TEST_F(DirectoryWindow, AListThatNeverComesShowsWhyAndARetryButton)
{
    // Runs once in English ("2") and once in Arabic ("1"). Each pass builds and discards its own
    // window and directory.
    for (const char *code : {"2", "1"}) {
        SCOPED_TRACE(code);
        const bool arabic = QString::fromLatin1(code) == QLatin1String("1");
        setLanguage(QString::fromLatin1(code));
        // Keeps the serving handler so it can be put back later, then installs one that never
        // replies.
        auto answer = server.handler;
        server.handler = [](const QUrl &) { return PageReply{200, {}, {}, false, true}; }; // never answers
        requestTimeoutMs = 500;
        retryFirstMs = 60000; // the button, not the pause, brings the next try here
        Tfrmmain &w = open();
        // Right after open(), only the loading text shows.
        EXPECT_EQ(w.lblLoading->text(), arabic ? QStringLiteral("... تحميل") : QStringLiteral("Loading ..."));
        EXPECT_TRUE(w.lblLoading->isVisible());
        EXPECT_FALSE(w.pnlFailure->isVisible());
        ASSERT_TRUE(test::waitUntil([&] { return w.pnlFailure->isVisible(); }, 15000));
        EXPECT_TRUE(w.pnlLoading->isVisible());
        EXPECT_FALSE(w.lblLoading->isVisible());
        EXPECT_FALSE(w.imgLoading->isVisible());
        const QString address = server.base();
        EXPECT_TRUE(w.lblFailure->text().contains(address)) << w.lblFailure->text().toStdString();
        // The 500 ms timeout is reported rounded up to 1 s.
        EXPECT_EQ(w.lblFailureReason->text(),
                  arabic ? QStringLiteral("لم يصل أي رد خلال 1 ثانية.") : QStringLiteral("No answer came within 1 s."));
        // The countdown must be a whole number of seconds from 0 to 69, which covers the 60 s
        // pause.
        const QRegularExpression nextTry(arabic ? QStringLiteral("^محاولة جديدة بعد [1-6]?[0-9] ثانية$")
                                                : QStringLiteral("^Next try in [1-6]?[0-9] s$"));
        EXPECT_TRUE(nextTry.match(w.lblRetryStatus->text()).hasMatch()) << w.lblRetryStatus->text().toStdString();
        EXPECT_EQ(w.btnRetry->text(), arabic ? QStringLiteral("إعادة المحاولة") : QStringLiteral("Retry"));
        EXPECT_EQ(w.btnRetry->accessibleName(), arabic ? QStringLiteral("إعادة محاولة تحميل قائمة الغرف")
                                                       : QStringLiteral("Retry loading the room list"));
        // Tab focus is masked out and compared so the button is reachable with the Tab key.
        EXPECT_EQ(w.btnRetry->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        EXPECT_EQ(w.lblFailure->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // Every wrapped line can be read: no label is cut to fewer lines than it has.
        for (QLabel *label : {w.lblFailure, w.lblFailureReason, w.lblRetryStatus})
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->objectName().toStdString();

        test::LanguageOptions options;
        // The product name, the server address and the settings file name are allowed in either
        // language. The language entries are skipped because each is written in its own language.
        options.names = {QStringLiteral("T A R N E L O"), address, QStringLiteral("tarnelo.ini")};
        options.skip = {QStringLiteral("mnuArabic"),  QStringLiteral("mnuEnglish"), QStringLiteral("btnArabic"),
                        QStringLiteral("btnEnglish"), QStringLiteral("btnFrench"),  QStringLiteral("btnTurkish")};
        options.shotName = QStringLiteral("Tfrmmain-directory-failure");
        test::expectOneLanguage(&w, arabic, options);

        // From the keyboard: the button has the focus, and Space tries again at once.
        EXPECT_EQ(w.focusWidget(), w.btnRetry) << (w.focusWidget() ? w.focusWidget()->objectName().toStdString() : "");
        // Counts the requests made so far, then restores the serving handler so the retry can
        // succeed.
        const qsizetype before = server.requests().size();
        server.handler = answer;
        QTest::keyClick(w.btnRetry, Qt::Key_Space);
        // The request starts at once, without waiting out the 60 s pause.
        EXPECT_TRUE(dir->requestPending());
        ASSERT_TRUE(settled());
        EXPECT_GT(server.requests().size(), before);
        EXPECT_FALSE(w.pnlFailure->isVisible());
        EXPECT_FALSE(w.pnlLoading->isVisible());
        // Two rooms in the starting column once the list arrives.
        EXPECT_EQ(w.lvRooms->model()->rowCount(), 2);
        // The window goes first, then the directory it was built on, before the next language.
        window.reset();
        dir.reset();
    }
}

TEST_F(DirectoryWindow, ShowsColumnsTotalsAndCaptions)
{
    setLanguage(QStringLiteral("2"));
    Tfrmmain &w = open();
    // Its own size where the screen has room for it; no larger than the screen.
    EXPECT_EQ(w.size(), QSize(1000, 650).boundedTo(w.screen()->availableGeometry().size()));
    EXPECT_TRUE(w.screen()->availableGeometry().contains(w.frameGeometry()));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.lblTitle->text(), QStringLiteral("T A R N E L O"));
    EXPECT_TRUE(w.pnlLoading->isVisible());
    ASSERT_TRUE(settled());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tarnelo Rooms")); // in the stored language
    EXPECT_FALSE(w.pnlLoading->isVisible());
    EXPECT_FALSE(w.pnlResults->isVisible());
    // Three network tiles on the first tab, and two rooms in the column with Cafe first.
    EXPECT_EQ(w.lvNetworks->model()->rowCount(), 3);
    EXPECT_EQ(w.lvRooms->model()->rowCount(), 2);
    EXPECT_EQ(w.lvRooms->model()->index(0, 0).data().toString(), QStringLiteral("Cafe"));
    // 23 is the users of all five sample rooms, 12 + 3 + 0 + 7 + 1. The 5 rooms are counted across
    // every network, not only the shown ones.
    EXPECT_EQ(w.lblUsers->text(), QStringLiteral("23 Users "));
    EXPECT_EQ(w.lblRooms->text(), QStringLiteral("5 Rooms "));
    EXPECT_EQ(w.mnuSite->text(), QStringLiteral("Official Websit"));
    EXPECT_EQ(w.mnuRefresh->text(), QStringLiteral("Refresh"));
    EXPECT_EQ(w.mnuSales->text(), QStringLiteral("Sales Room"));
    EXPECT_EQ(w.mnuAbout->text(), QStringLiteral("About"));
    EXPECT_EQ(w.mnuArabic->text(), QStringLiteral("العربية"));

    // Switching to Arabic from the menu changes the captions, names and direction, and stores "1";
    // the test waits to settle before checking.
    w.mnuArabic->trigger();
    ASSERT_TRUE(settled());
    EXPECT_EQ(w.mnuSite->text(), QStringLiteral("الموقع الرسمي"));
    EXPECT_EQ(w.mnuRefresh->text(), QStringLiteral("إعادة تحميل الغرف"));
    EXPECT_EQ(w.mnuSales->text(), QStringLiteral("غرفة المبيعات"));
    EXPECT_EQ(w.mnuAbout->text(), QStringLiteral("عن البرنامج"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("غرف Tarnelo"));
    EXPECT_EQ(w.lblUsers->text(), QStringLiteral("23 مستخدم "));
    EXPECT_EQ(w.lvRooms->model()->index(0, 0).data().toString(), QStringLiteral("مقـهى"));
    EXPECT_EQ(w.lvRooms->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(KeyStore(settingsKeyPath()).value(QStringLiteral("LANG")), QStringLiteral("1"));

    w.mnuSales->trigger();
    w.mnuSite->trigger();
    w.mnuAbout->trigger(); // does nothing
    ASSERT_EQ(opened.size(), 2);
    // Only two links are recorded, since About opens nothing. The sales room link has number 15003
    // on port 15003, in the same Room_1, Room_2, Room_3 form as a room tile. The site link is
    // options.site unchanged.
    EXPECT_EQ(opened[0].toString(), QStringLiteral("tarnelo:Room_115003Room_215003Room_3"));
    EXPECT_EQ(opened[1].toString(), QStringLiteral("http://site.example/"));
}

TEST_F(DirectoryWindow, SpeaksOneLanguageAtATime)
{
    for (const char *code : {"2", "1"}) {
        SCOPED_TRACE(code);
        setLanguage(QString::fromLatin1(code));
        Tfrmmain &w = open();
        ASSERT_TRUE(settled());
        test::LanguageOptions options;
        // The product's spaced-out name, and the entries that name their language in it.
        options.names = {QStringLiteral("T A R N E L O")};
        options.skip = {QStringLiteral("mnuArabic"),  QStringLiteral("mnuEnglish"), QStringLiteral("btnArabic"),
                        QStringLiteral("btnEnglish"), QStringLiteral("btnFrench"),  QStringLiteral("btnTurkish")};
        options.shotName = QStringLiteral("Tfrmmain-directory");
        test::expectOneLanguage(&w, QString::fromLatin1(code) == QLatin1String("1"), options);
        window.reset();
        dir.reset();
    }
}

TEST_F(DirectoryWindow, TheStoredLanguageShowsFromTheFirstMoment)
{
    setLanguage(QStringLiteral("2"));
    // With a 2.5 s start pause, nothing has been asked for yet, so the totals still read zero.
    Tfrmmain &w = open(true, 2500);
    // The lists are asked for after the start pause; the captions do not wait for it.
    EXPECT_FALSE(dir->requestPending());
    EXPECT_EQ(w.mnuRefresh->text(), QStringLiteral("Refresh"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tarnelo Rooms"));
    EXPECT_EQ(w.lblUsers->text(), QStringLiteral("0 Users "));
    EXPECT_EQ(w.edtSearch->placeholderText(), QStringLiteral("Search"));
}

TEST_F(DirectoryWindow, TheMenuReadsRightToLeftInArabic)
{
    setLanguage(QStringLiteral("1"));
    Tfrmmain &w = open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(w.mnuMain->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.mnuLanguage->layoutDirection(), Qt::RightToLeft);
    // Switching to English sets both menus back to left to right.
    w.mnuEnglish->trigger();
    ASSERT_TRUE(settled());
    EXPECT_EQ(w.mnuMain->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(w.mnuLanguage->layoutDirection(), Qt::LeftToRight);
}

TEST_F(DirectoryWindow, CaptionBoxesStayReadableUnderTheMouse)
{
    setLanguage(QStringLiteral("2"));
    Tfrmmain &w = open();
    ASSERT_TRUE(settled());
    // The boxes' pictures are white: under the mouse their background must stay dark.
    auto contrastWithWhite = [](const QColor &c) {
        // Relative luminance uses the sRGB channel curve, and contrast with white is 1.05 / (L +
        // 0.05). Black gives 21, white gives 1, and 3.0 is the floor here.
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        const double l = 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        return 1.05 / (l + 0.05);
    };
    for (QToolButton *box : {w.btnMin, w.btnMax, w.btnClose}) {
        // The under-mouse attribute is set only for the grab, so the hover look is captured
        // without moving the real pointer.
        box->setAttribute(Qt::WA_UnderMouse, true);
        const QImage shot = box->grab().toImage();
        box->setAttribute(Qt::WA_UnderMouse, false);
        // The background is sampled at pixel (2, 2), near the box's corner.
        const QColor corner = shot.pixelColor(2, 2);
        EXPECT_GE(contrastWithWhite(corner), 3.0)
            << box->objectName().toStdString() << " " << corner.name().toStdString();
    }
    // The title on the strip is white as well.
    w.lblTitle->ensurePolished();
    EXPECT_EQ(w.lblTitle->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(DirectoryWindow, FirstRunOffersTheLanguages)
{
    // The isolated home has no stored language, so the window asks first; only Arabic and English
    // can be chosen.
    Tfrmmain &w = open();
    ASSERT_TRUE(test::waitUntil([&] { return w.pnlLanguage->isVisible(); }));
    EXPECT_TRUE(w.btnArabic->isEnabled());
    EXPECT_TRUE(w.btnEnglish->isEnabled());
    EXPECT_FALSE(w.btnFrench->isEnabled());
    EXPECT_FALSE(w.btnTurkish->isEnabled());
    EXPECT_EQ(w.btnFrench->text(), QStringLiteral("Français"));
    EXPECT_EQ(w.btnTurkish->text(), QStringLiteral("Türk"));
    EXPECT_FALSE(w.imgLoading->isVisible());
    EXPECT_EQ(w.mnuRefresh->text(), QStringLiteral("إعادة تحميل الغرف")); // Arabic while asking

    // Choosing English hides the panel at once; the list then loads and "2" is stored.
    QTest::mouseClick(w.btnEnglish, Qt::LeftButton);
    EXPECT_FALSE(w.pnlLanguage->isVisible());
    ASSERT_TRUE(settled());
    EXPECT_EQ(KeyStore(settingsKeyPath()).value(QStringLiteral("LANG")), QStringLiteral("2"));
    EXPECT_EQ(w.mnuRefresh->text(), QStringLiteral("Refresh"));
    EXPECT_EQ(w.lvRooms->model()->rowCount(), 2);
}

TEST_F(DirectoryWindow, TileClicksSelectNetworksOpenRoomsAndSetStars)
{
    setLanguage(QStringLiteral("2"));
    Tfrmmain &w = open();
    ASSERT_TRUE(settled());

    clickTile(w.lvNetworks, 1); // "General": rooms 101 and 102
    EXPECT_EQ(dir->NetTEXT(), QStringLiteral("2"));
    ASSERT_EQ(w.lvRooms->model()->rowCount(), 2);
    EXPECT_EQ(w.lvRooms->model()->index(1, 0).data().toString(), QStringLiteral("Friends"));

    // The second room tile opens 102 as Room_1, number, Room_2, port, Room_3.
    clickTile(w.lvRooms, 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("tarnelo:Room_1102Room_215102Room_3"));

    clickTile(w.lvRooms, 1, true); // the star: a favourite, not a room to open
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(dir->favourites().contains(QStringLiteral("102")));
    EXPECT_TRUE(w.lvRooms->model()->index(1, 0).data(FavouriteRole).toBool());
    // The favourites file holds one room number per line.
    QFile file(home.dataDir() + QStringLiteral("/Tarnelo/fav.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("102\n"));

    // The favourites tab shows the results panel without the search caption and lists 102 alone;
    // clicking its star removes it again.
    QTest::mouseClick(w.imgFav, Qt::LeftButton);
    EXPECT_TRUE(w.pnlResults->isVisible());
    EXPECT_FALSE(w.lblResults->isVisible());
    ASSERT_EQ(w.lvResults->model()->rowCount(), 1);
    clickTile(w.lvResults, 0, true);
    EXPECT_FALSE(dir->favourites().contains(QStringLiteral("102")));

    // The second tab hides the results panel and shows two network tiles.
    QTest::mouseClick(w.imgTab2, Qt::LeftButton);
    EXPECT_FALSE(w.pnlResults->isVisible());
    EXPECT_EQ(w.lvNetworks->model()->rowCount(), 2);
    EXPECT_EQ(w.lvRooms->model()->rowCount(), 2); // network 16
}

TEST_F(DirectoryWindow, SearchFieldShowsAndHidesResults)
{
    setLanguage(QStringLiteral("1"));
    Tfrmmain &w = open();
    ASSERT_TRUE(settled());
    w.edtSearch->insert(QStringLiteral("قه")); // typed
    EXPECT_FALSE(w.pnlResults->isVisible());   // only Enter searches
    QTest::keyClick(w.edtSearch, Qt::Key_Return);
    EXPECT_TRUE(w.pnlResults->isVisible());
    EXPECT_TRUE(w.lblResults->isVisible());
    EXPECT_EQ(w.lblResults->text(), QStringLiteral("نتائج البحث : قه"));
    // Right alignment is checked after resolving it for the layout direction, so a leading-aligned
    // right-to-left label also passes.
    EXPECT_TRUE(QStyle::visualAlignment(w.lblResults->layoutDirection(), w.lblResults->alignment()) & Qt::AlignRight);
    ASSERT_EQ(w.lvResults->model()->rowCount(), 1);
    // "قه" matches "مقـهى" across the tatweel between its letters.
    EXPECT_EQ(w.lvResults->model()->index(0, 0).data().toString(), QStringLiteral("مقـهى"));

    EXPECT_FALSE(w.lblNoResults->isVisible());

    // Nothing found: the rooms of the tab are covered by the message, not left in view.
    w.edtSearch->setText(QStringLiteral("قهوة"));
    // Only Enter runs the new search.
    QTest::keyClick(w.edtSearch, Qt::Key_Return);
    EXPECT_TRUE(w.pnlResults->isVisible());
    EXPECT_FALSE(w.lvResults->isVisible());
    EXPECT_FALSE(w.lblResults->isVisible());
    EXPECT_TRUE(w.lblNoResults->isVisible());
    EXPECT_EQ(w.lblNoResults->text(), QStringLiteral("لا توجد غرفة تطابق البحث : قهوة"));
    // Plain text, so a typed query cannot render as markup; the English test checks this with
    // "<b>mars</b>".
    EXPECT_EQ(w.lblNoResults->textFormat(), Qt::PlainText);

    // Clearing the field hides the panel without pressing Enter.
    w.edtSearch->clear();
    EXPECT_FALSE(w.pnlResults->isVisible());
}

TEST_F(DirectoryWindow, EnglishSearchIgnoresCaseAndSaysWhenNothingMatches)
{
    setLanguage(QStringLiteral("2"));
    Tfrmmain &w = open();
    ASSERT_TRUE(settled());
    // An upper-case query still finds "World"; "Nights Cafe" does not match it.
    w.edtSearch->setText(QStringLiteral("WORLD"));
    QTest::keyClick(w.edtSearch, Qt::Key_Return);
    EXPECT_TRUE(w.lvResults->isVisible());
    EXPECT_FALSE(w.lblNoResults->isVisible());
    ASSERT_EQ(w.lvResults->model()->rowCount(), 1);
    EXPECT_EQ(w.lvResults->model()->index(0, 0).data().toString(), QStringLiteral("World"));

    w.edtSearch->setText(QStringLiteral("<b>mars</b>"));
    QTest::keyClick(w.edtSearch, Qt::Key_Return);
    EXPECT_FALSE(w.lvResults->isVisible());
    EXPECT_TRUE(w.lblNoResults->isVisible());
    EXPECT_EQ(w.lblNoResults->text(), QStringLiteral("No room matches the search : <b>mars</b>"));
}

TEST_F(DirectoryWindow, CaptionBoxesMaximiseRestoreAndClose)
{
    setLanguage(QStringLiteral("2"));
    Tfrmmain &w = open();
    ASSERT_TRUE(settled());
    const QRect before = w.geometry();
    // The platform's own maximise: the window's state says so, and the platform gives
    // it the work area (on its own time, as a compositor does).
    QTest::mouseClick(w.btnMax, Qt::LeftButton);
    EXPECT_TRUE(w.isMaximisedByBox());
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(test::waitUntil([&w] { return w.geometry() == w.screen()->availableGeometry(); }))
        << "maximised to " << w.geometry().width() << "x" << w.geometry().height();
    // The close box is mapped to screen coordinates to check that it stays inside the work area
    // while maximised.
    const QRect close(w.btnClose->mapToGlobal(QPoint()), w.btnClose->size());
    EXPECT_TRUE(w.screen()->availableGeometry().contains(close));
    QTest::mouseClick(w.btnMax, Qt::LeftButton);
    EXPECT_FALSE(w.isMaximisedByBox());
    // A second click restores the geometry from before maximising, again on the platform's own
    // time.
    EXPECT_TRUE(test::waitUntil([&w, before] { return w.geometry() == before; }));

    QTest::mouseClick(w.btnClose, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(DirectoryWindow, AThousandRoomsFillTheColumn)
{
    setLanguage(QStringLiteral("2"));
    rooms.clear();
    // Room i gets number 1000 + i, port 20000 + i and i % 7 users, all with size 150 in network 2.
    for (int i = 0; i < 1000; ++i)
        rooms.append({1000 + i, 20000 + i, QStringLiteral("غرفة %1").arg(i), QStringLiteral("Room %1").arg(i), i % 7,
                      QStringLiteral("150"), QStringLiteral("2")});
    Tfrmmain &w = open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(w.lvRooms->model()->rowCount(), 1000);
    EXPECT_EQ(dir->totalRooms(), 1000);
    w.lvRooms->scrollToBottom();
    // A short wait lets the view finish laying out after the scroll.
    QTest::qWait(50);
    const QModelIndex last = w.lvRooms->model()->index(999, 0);
    EXPECT_TRUE(w.lvRooms->viewport()->rect().intersects(w.lvRooms->visualRect(last)));
    // The last tile is room 1999 on port 20999.
    clickTile(w.lvRooms, 999);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("tarnelo:Room_11999Room_220999Room_3"));
}

// Sets environment variables for one test and puts them back after it.
class ScopedEnv {
public:
    // Saves the name, its current value and whether it was set, before any change. A null value
    // unsets the variable; any other value, even an empty one, sets it.
    void set(const char *name, const QByteArray &value)
    {
        m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Restores in reverse order, so if one name was set twice, the state saved first is the one
    // left at the end.
    ~ScopedEnv()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved {
        // Only the pointer is kept, so the name must outlive this object; the tests pass string
        // literals.
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

TEST_F(DirectoryWindow, ARoomTileStartsTheRegisteredHandlerWithTheAddress)
{
    // A stand-in client beside a stand-in directory: it writes down its arguments.
    QTemporaryDir programs;
    // The script writes the argument count and then each argument to a ".part" file, then renames
    // it. The record therefore appears only when complete, and the wait below never reads half of
    // it.
    const QString record = programs.filePath(QStringLiteral("arguments.txt"));
    {
        QFile script(programs.filePath(QStringLiteral("tarnelo")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "printf '%s\\n' \"$#\" > '%1.part'\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1.part'; done\n"
                                    "mv '%1.part' '%1'\n")
                         .arg(record)
                         .toUtf8());
        // The owner execute bit lets the registered handler be run.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // Registers the scheme with the temporary directory as the place of the program.
    ASSERT_TRUE(registerUrlScheme(programs.path()).ok);

    // A desktop-less session with a display, where xdg-open asks the scheme's default handler.
    ScopedEnv env;
    // Each variable is unset for this test only, and restored when env leaves scope.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "MATE_DESKTOP_SESSION_ID", "XDG_RUNTIME_DIR", "BROWSER"})
        env.set(name, QByteArray());
    // A display is set only when neither an X nor a Wayland display is present.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        env.set("DISPLAY", ":99");

    setLanguage(QStringLiteral("2"));
    // open(false) keeps the directory's own opener, so the click goes through the desktop's URL
    // handling.
    Tfrmmain &w = open(false);
    ASSERT_TRUE(settled());
    clickTile(w.lvRooms, 1); // room 103 on port 15103
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(record); }, 20000)) << "the handler was not started";
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Exactly one argument: the room address.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("1\ntarnelo:Room_1103Room_215103Room_3\n"));
}

// ---- From the keyboard -----------------------------------------------------------------

TEST_F(DirectoryWindow, TabReachesTheColumnsArrowsWalkTheTilesAndEnterOpens)
{
    for (const char *code : {"2", "1"}) {
        SCOPED_TRACE(code);
        // Clears the links recorded by the previous pass.
        opened.clear();
        QFile::remove(home.dataDir() + QStringLiteral("/Tarnelo/fav.dat")); // each language starts without stars
        setLanguage(QString::fromLatin1(code));
        Tfrmmain &w = open();
        ASSERT_TRUE(settled());
        w.activateWindow();
        // Key presses move focus only while the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // Presses Tab, or Shift+Backtab when going back, on whatever has focus, and returns the
        // widget that has focus afterwards.
        auto tab = [](bool back = false) {
            QWidget *from = QApplication::focusWidget();
            QTest::keyClick(from, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            return QApplication::focusWidget();
        };

        // The title bar, the tabs and the search field come first, in the order they stand.
        w.btnMenu->setFocus(Qt::TabFocusReason);
        QList<QWidget *> chain{QApplication::focusWidget()};
        // Nine Tab presses from the menu button walk through ten widgets.
        for (int i = 0; i < 9; ++i)
            chain << tab();
        EXPECT_EQ(chain, (QList<QWidget *>{w.btnMenu, w.btnMin, w.btnMax, w.btnClose, w.imgHome, w.imgTab2, w.imgFav,
                                           w.edtSearch, w.lvNetworks, w.lvRooms}));

        // Networks: the arrows move, Enter chooses, and the keyboard stays on the tile.
        EXPECT_EQ(tab(true), w.lvNetworks);
        EXPECT_EQ(w.lvNetworks->currentIndex().row(), 0);
        QTest::keyClick(w.lvNetworks, Qt::Key_Down);
        QTest::keyClick(w.lvNetworks, Qt::Key_Down);
        EXPECT_EQ(w.lvNetworks->currentIndex().row(), 2);
        // Down twice reaches row 2, and Up comes back to row 1, network "2".
        QTest::keyClick(w.lvNetworks, Qt::Key_Up);
        ASSERT_EQ(w.lvNetworks->currentIndex().data(IdRole).toString(), QStringLiteral("2")); // General
        QTest::keyClick(w.lvNetworks, Qt::Key_Return);
        EXPECT_EQ(dir->NetTEXT(), QStringLiteral("2"));
        EXPECT_TRUE(w.lvNetworks->hasFocus());
        EXPECT_EQ(w.lvNetworks->currentIndex().row(), 1);
        ASSERT_EQ(w.lvRooms->model()->rowCount(), 2);

        // Rooms: Enter opens the room under the keyboard; Ctrl+D sets its star and opens nothing.
        EXPECT_EQ(tab(), w.lvRooms);
        // Down from the first room reaches 102.
        QTest::keyClick(w.lvRooms, Qt::Key_Down);
        ASSERT_EQ(w.lvRooms->currentIndex().data(IdRole).toString(), QStringLiteral("102"));
        QTest::keyClick(w.lvRooms, Qt::Key_Return);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].toString(), QStringLiteral("tarnelo:Room_1102Room_215102Room_3"));
        QTest::keyClick(w.lvRooms, Qt::Key_D, Qt::ControlModifier);
        EXPECT_TRUE(dir->favourites().contains(QStringLiteral("102")));
        EXPECT_EQ(opened.size(), 1);
        EXPECT_EQ(w.lvRooms->currentIndex().row(), 1);

        // The favourites tab by keyboard: its list takes the place of the columns in the
        // Tab order, and Enter opens from it too.
        w.imgFav->setFocus(Qt::TabFocusReason);
        // Space activates the favourites tab. After it, Tab runs through the search field and then
        // the results list.
        QTest::keyClick(w.imgFav, Qt::Key_Space);
        ASSERT_TRUE(w.pnlResults->isVisible());
        EXPECT_EQ(tab(), w.edtSearch);
        EXPECT_EQ(tab(), w.lvResults);
        // Keypad Enter opens just like Return. 102 is the only favourite, so the second link
        // equals the first.
        QTest::keyClick(w.lvResults, Qt::Key_Enter);
        ASSERT_EQ(opened.size(), 2);
        EXPECT_EQ(opened[1], opened[0]);
        // Tab from the results list must not land on the hidden networks column.
        EXPECT_NE(tab(), w.lvNetworks);

        // F10 opens the window's menu from wherever the focus is, its first entry active.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        EXPECT_TRUE(w.mnuMain->isVisible());
        // The first active entry is the language submenu.
        EXPECT_EQ(w.mnuMain->activeAction(), w.mnuLanguage->menuAction());
        w.mnuMain->hide();
        window.reset();
        dir.reset();
    }
}

} // namespace
