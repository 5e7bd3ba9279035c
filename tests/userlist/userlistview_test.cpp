/*
 * Tests the user list widget by painting rows with solid-colour fixture pictures, so the colour of
 * a single pixel shows which picture landed there. Each test builds a shown list through
 * ListWindow and adds rows through the model. It then compares one of three things against the
 * fixture colours: the row the view plans and renders off screen (renderRow, planFor), a grab of
 * the painted viewport, or the signals and selection that follow mouse and context-menu events.
 * Text is checked by counting pixels near a colour, because anti-aliasing blurs the exact values.
 * The last tests cover mirroring for right-to-left layouts and how the selection behaves when rows
 * are reordered or removed.
 */
#include "picturestub.h"
#include "room/userlistview.h"
#include "session/assets.h"
#include "testenv.h"
#include "userfixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarnelo::room;
using tarnelo::test::PictureStub;
using tarnelo::test::user;
using tarnelo::test::waitUntil;

namespace {

// Solid pictures in colours that say which picture they are.
QColor avatarColor(int i)
{
    // Only the red channel follows the index, in steps of 4, so neighbouring avatars differ by 4
    // in red. Telling them apart needs exact pixel equality, not countNear's default tolerance of
    // 24.
    return QColor(10 + i * 4, 40, 90);
}
QColor stateColor(int i)
{
    // Only the green channel follows the index, in steps of 12, so every state icon index gets its
    // own exact colour.
    return QColor(60, 10 + i * 12, 200);
}
QColor badgeColor(int i)
{
    // Only two badges are ever built, so the green channel is 150 for badge 0 and 210 for badge 1.
    return QColor(0, 150 + i * 60, 0);
}
QColor backgroundColor(int i)
{
    return QColor(240, 200 + i * 10, 150);
}
const QColor kSeparator(128, 128, 128);

// Filled with the one colour, so any pixel inside the picture equals c exactly.
QPixmap solid(int w, int h, const QColor &c)
{
    QPixmap p(w, h);
    p.fill(c);
    return p;
}

// Gives picture sizes equal to those the asset test checks for the program's own files: 26×26
// avatars, 41-high strips and a 215-wide separator. The strips are only 255 wide, narrower than
// every row the tests use, so a strip colour past x 255 proves the view stretched it.
UserListImages fixtureImages()
{
    UserListImages images;
    for (int i = 0; i < kAvatarCount; ++i)
        images.avatars.append(solid(26, 26, avatarColor(i)));
    for (int i = 0; i < kStateIconCount; ++i)
        images.stateIcons.append(solid(24, 24, stateColor(i)));
    for (int i = 0; i < 2; ++i)
        images.badges.append(solid(24, 24, badgeColor(i)));
    for (int i = 0; i < kBackgroundCount; ++i)
        images.backgrounds.append(solid(255, 41, backgroundColor(i)));
    images.separator = solid(215, 1, kSeparator);
    return images;
}

// Encodes a 60×60 image of one colour as PNG bytes in memory. The stub server returns these bytes,
// and addPicture receives them directly.
QByteArray pngOf(const QColor &c)
{
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(c);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Sets the images before show(), so even the first paint has pictures. processEvents lets the show
// and resize take effect before any test grabs the viewport.
struct ListWindow {
    UserListView view;
    explicit ListWindow(int width = 300, int height = 400)
    {
        view.setImages(fixtureImages());
        view.resize(width, height);
        view.show();
        QApplication::processEvents();
    }
    // Appends through the view's own model, so the view sees the same insert signals it would in
    // the room window.
    int add(UserRecord r) { return view.users()->addRow(std::move(r)); }
    // Adds rows named after the current count (filler2, filler3, …) until the model holds `rows`,
    // and does nothing if it already does. The final processEvents lets the scroll bar show before
    // callers check it.
    void fillTo(int rows)
    {
        while (view.users()->count() < rows)
            add(user(QStringLiteral("filler%1").arg(view.users()->count())));
        QApplication::processEvents();
    }
};

// Counts the pixels in the inclusive area whose red, green and blue each lie within `tolerance` of
// c. The area must lie inside the image; countDark clips it for that reason.
int countNear(const QImage &image, const QRect &area, const QColor &c, int tolerance = 24)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance &&
                std::abs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// The box where a name's letters fall: it starts just left of the name's x of 42 and spans most of
// the row's height.
const QRect kNameArea(40, 2, 150, 30);

} // namespace

// The object names, the model identity, single selection without editing, and a row height of
// kUserRowHeight are what the surrounding window relies on.
TEST(UserListView, IsTheListTheRoomWindowEmbeds)
{
    UserListView view;
    EXPECT_EQ(view.objectName(), QStringLiteral("lv1"));
    EXPECT_EQ(view.ULMenu()->objectName(), QStringLiteral("ULMenu"));
    EXPECT_EQ(view.model(), view.users());
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    view.users()->addRow(user(QStringLiteral("a")));
    EXPECT_EQ(view.sizeHintForRow(0), kUserRowHeight);
}

TEST(UserListView, IconsSitAtTheirPlacesAndMoveLeftWhenTheListScrolls)
{
    // The record turns on a badge, a status icon, the webcam, a raised hand, the private-chat ban
    // and avatar 12 all at once, so one rendered row shows every position.
    ListWindow w(300, 400);
    w.add(user(QStringLiteral("all"), {{UserColumn::ClrType, QStringLiteral("1")},
                                       {UserColumn::IcState, QStringLiteral("3")},
                                       {UserColumn::Cam, QStringLiteral("1")},
                                       {UserColumn::Mic, QStringLiteral("2")},
                                       {UserColumn::MutePr, QStringLiteral("1")},
                                       {UserColumn::Icon, QStringLiteral("12")}}));
    // Each icon is sampled 10 pixels into its 24-pixel square, at the row width minus its offset
    // and minus `shift`. For example, the webcam without a scroll bar is sampled at 300 − 106 + 10
    // = 204. The avatar sits at (8, 8) and is sampled at its centre. The separator sits on y 41,
    // the last line of the 42-high row.
    const auto check = [&](int shift) {
        const QImage row = w.view.renderRow(0);
        EXPECT_EQ(row.pixelColor(300 - 30 - shift + 10, 2 + 10), badgeColor(0)) << shift;
        EXPECT_EQ(row.pixelColor(300 - 82 - shift + 10, 6 + 10), stateColor(6)) << shift; // phone
        EXPECT_EQ(row.pixelColor(300 - 106 - shift + 10, 6 + 10), stateColor(IconWebcam)) << shift;
        EXPECT_EQ(row.pixelColor(300 - 130 - shift + 10, 6 + 10), stateColor(IconHand)) << shift;
        EXPECT_EQ(row.pixelColor(300 - 58 - shift + 10, 6 + 10), stateColor(IconPrivateBanned)) << shift;
        EXPECT_EQ(row.pixelColor(8 + 13, 8 + 13), avatarColor(12)) << shift;
        EXPECT_EQ(row.pixelColor(5, 41), kSeparator);
    };
    // Three rows fit in 400 pixels, so there is no scroll bar yet and nothing shifts.
    check(0);
    EXPECT_FALSE(w.view.verticalScrollBar()->isVisible());
    w.fillTo(12); // 12 × 42 > 400
    EXPECT_TRUE(w.view.verticalScrollBar()->isVisible());
    // Once the scroll bar shows, the viewport and the planned column both narrow by
    // kScrollBarWidth, yet the icons move by only 15.
    EXPECT_EQ(w.view.viewport()->width(), 300 - kScrollBarWidth);
    EXPECT_EQ(w.view.planFor(0).column0Width, 300 - kScrollBarWidth);
    // Avatar and separator positions are measured from the left, so only the right-hand icons move
    // with the scroll bar.
    check(15);
}

TEST(UserListView, TheListPaintsWhatItPlans)
{
    // The painted viewport shows the same pictures as the planned row.
    ListWindow w(320, 300);
    // Row 0 is a plain row, so the checked row 1 starts 42 pixels down the viewport; that is why
    // each sample is offset by QPoint(0, 42).
    w.add(user(QStringLiteral("a")));
    w.add(user(QStringLiteral("b"), {{UserColumn::Cam, QStringLiteral("1")},
                                     {UserColumn::Mic, QStringLiteral("1")},
                                     {UserColumn::ClrType, QStringLiteral("4")},
                                     {UserColumn::Icon, QStringLiteral("3")}}));
    QApplication::processEvents();
    const QImage shown = w.view.viewport()->grab().toImage();
    const QImage planned = w.view.renderRow(1);
    // The sample points cover the avatar, the webcam, the hand/microphone slot, the badge and the
    // stretched strip.
    for (const QPoint p : {QPoint(20, 20), QPoint(320 - 106 + 10, 16), QPoint(320 - 130 + 10, 16),
                           QPoint(320 - 30 + 10, 10), QPoint(300, 38)})
        EXPECT_EQ(shown.pixelColor(p + QPoint(0, 42)), planned.pixelColor(p)) << p.x() << "," << p.y();
    EXPECT_EQ(planned.pixelColor(300, 38), backgroundColor(1)); // strip stretched past its 255 pixels
}

// For each rank and badge pair, the test clears the list, adds one row and looks in the name box
// for enough text-coloured pixels. Where a halo is expected it also needs halo-coloured pixels;
// otherwise it needs no pixel near the yellow halo.
TEST(UserListView, NameStylesOnTheRenderedRow)
{
    struct Case {
        const char *name;
        const char *type;
        const char *clr;
        std::optional<QColor> halo;
        std::optional<QColor> text;
    };
    const std::vector<Case> cases = {
        {"visitor, plain black", "0", "0", std::nullopt, QColor(0, 0, 0)},
        {"admin, plain bold blue", "2", "0", std::nullopt, QColor(0x1B, 0x0E, 0xBE)},
        {"master with crown 5: yellow halo, red text", "4", "5", QColor(0xFF, 0xF3, 0x69), QColor(0xCA, 0x04, 0x04)},
        {"owner with crown 5: no halo, red", "6", "5", std::nullopt, QColor(0xCA, 0x04, 0x04)},
        {"master with crown 4: white halo on the strip", "7", "4", QColor(255, 255, 255), QColor(0xFF, 0x80, 0x00)},
        {"rank 9: no name", "9", "0", std::nullopt, std::nullopt},
    };
    ListWindow w(300, 400);
    for (const Case &c : cases) {
        w.view.users()->clear();
        // Wide letters such as W and M give many solid pixels, so the count thresholds of 15 are
        // easily met.
        w.add(user(QStringLiteral("WWWWMMMM"), {{UserColumn::Type, QString::fromLatin1(c.type)},
                                                {UserColumn::ClrType, QString::fromLatin1(c.clr)}}));
        const QImage row = w.view.renderRow(0);
        const QColor yellow(0xFF, 0xF3, 0x69);
        if (c.text) {
            EXPECT_GT(countNear(row, kNameArea, *c.text, 30), 15) << c.name;
        }
        if (c.halo) {
            // The halo shows in the halo colour right around the letters, over the strip.
            const QColor strip = backgroundColor(QString::fromLatin1(c.clr).toInt() - 3);
            EXPECT_GT(countNear(row, kNameArea, *c.halo, 10), 15) << c.name;
            EXPECT_NE(*c.halo, strip);
        } else {
            EXPECT_EQ(countNear(row, kNameArea, yellow, 10), 0) << c.name;
        }
        if (!c.text) {
            // Nothing but the background where a name would be.
            EXPECT_EQ(countNear(row, QRect(42, 10, 100, 20), QColor(255, 255, 255), 0), 100 * 20) << c.name;
        }
    }
}

TEST(UserListView, StatusLineOnlyForCrownBadges)
{
    // For each badge type 0 to 7, a long status text is set, and the band below the name (y 29 to
    // 37) is searched for grey text.
    ListWindow w(300, 400);
    const QColor grey(0x80, 0x80, 0x80);
    for (const char *clr : {"0", "1", "2", "3", "4", "5", "6", "7"}) {
        w.view.users()->clear();
        w.add(user(QStringLiteral("n"), {{UserColumn::ClrType, QString::fromLatin1(clr)},
                                         {UserColumn::TxState, QStringLiteral("HHHHHHHH")}}));
        const QImage row = w.view.renderRow(0);
        // Only badges 2, 4 and 5 count as crowns here; the layout test ties the status line to the
        // same three.
        const bool crown = QByteArray(clr) == "2" || QByteArray(clr) == "4" || QByteArray(clr) == "5";
        const int greyPixels = countNear(row, QRect(42, 29, 120, 9), grey, 20);
        if (crown) {
            EXPECT_GT(greyPixels, 10) << clr;
        } else {
            EXPECT_EQ(greyPixels, 0) << clr;
        }
    }
}

TEST(UserListView, SelectedRowIgnoredMarkAndMissingPictures)
{
    ListWindow w(300, 400);
    // The selection colour shows in the row's top margin at (36, 3); the unselected row keeps
    // white there.
    w.view.setSelectionColor(QColor(0x12, 0x34, 0x56));
    // IdUser "1" marks the user as ignored, so the avatar slot shows the kIgnoredMark picture
    // instead of avatar 3.
    w.add(user(QStringLiteral("a"),
               {{UserColumn::IdUser, QStringLiteral("1")}, {UserColumn::Icon, QStringLiteral("3")}}));
    w.add(user(QStringLiteral("b")));
    w.view.selectRow(1);
    EXPECT_EQ(w.view.renderRow(0).pixelColor(20, 20), avatarColor(kIgnoredMark));
    EXPECT_EQ(w.view.renderRow(0).pixelColor(36, 3), QColor(Qt::white));
    EXPECT_EQ(w.view.renderRow(1).pixelColor(36, 3), QColor(0x12, 0x34, 0x56));
    // With no pictures at all the list still paints names.
    w.view.setImages({});
    EXPECT_GT(countNear(w.view.renderRow(0), kNameArea, QColor(0, 0, 0), 60), 3);
}

TEST(UserListView, DownloadedPictureReplacesTheAvatarAfterTheTicks)
{
    // The stub serves a magenta PNG. Only the loopback host is allowed, so the queue fetches from
    // the stub.
    PictureStub server;
    server.route("/me.png", {200, pngOf(QColor(250, 20, 220))});
    ListWindow w(300, 400);
    w.view.pictureQueue()->setAllowedHosts({QStringLiteral("127.0.0.1")});
    w.add(user(QStringLiteral("plain"), {{UserColumn::Icon, QStringLiteral("5")}}));
    w.add(user(QStringLiteral("pic"), {{UserColumn::Icon, QStringLiteral("5")},
                                       {UserColumn::ImageUrl, server.url("/me.png")},
                                       {UserColumn::IdUser, QStringLiteral("1")}}));
    // Painting the row is what queues its picture.
    EXPECT_TRUE(waitUntil([&] { return w.view.users()->text(1, UserColumn::ImageUrl) == u"White"; }, 3000));
    QImage shown = w.view.viewport()->grab().toImage();
    // Row 1 still shows white at its avatar centre, while row 0, which has no address, already
    // shows avatar 5.
    EXPECT_EQ(shown.pixelColor(20, 42 + 20), QColor(Qt::white)); // neither picture nor avatar yet
    EXPECT_EQ(shown.pixelColor(20, 20), avatarColor(5));

    // tick() runs inside the predicate, so every poll also advances the picture queue. The wait
    // ends when the ImageUrl column holds "0", the index of the first stored picture.
    ASSERT_TRUE(waitUntil(
        [&] {
            w.view.tick();
            return w.view.users()->text(1, UserColumn::ImageUrl) == u"0";
        },
        10000));
    QApplication::processEvents();
    shown = w.view.viewport()->grab().toImage();
    // The corners (2, 2) and (39, 39) of the 41 × 41 picture at the row's left edge both show the
    // downloaded colour.
    EXPECT_EQ(shown.pixelColor(2, 42 + 2), QColor(250, 20, 220)); // the picture at (0, Y), 41 × 41
    EXPECT_EQ(shown.pixelColor(39, 42 + 39), QColor(250, 20, 220));
    EXPECT_EQ(shown.pixelColor(20, 42 + 20), avatarColor(kIgnoredMark)); // the ignored mark over it
    // The single successful download stored exactly one picture.
    EXPECT_EQ(w.view.pictures()->pictureCount(), 1);
}

TEST(UserListView, PicturesThatAreNoPicturesAreRefused)
{
    // addPicture returns the new picture's index or nullopt. HTML, empty bytes and a PNG cut to 40
    // bytes all fail to decode and are refused. The first valid picture gets index 0 and is scaled
    // to a kPictureSide square.
    UserPictures pictures;
    EXPECT_EQ(pictures.addPicture("<html>no</html>"), std::nullopt);
    EXPECT_EQ(pictures.addPicture({}), std::nullopt);
    EXPECT_EQ(pictures.addPicture(pngOf(Qt::red).left(40)), std::nullopt); // cut short
    EXPECT_EQ(pictures.addPicture(pngOf(Qt::red)), 0);
    EXPECT_EQ(pictures.picture(0).size(), QSize(kPictureSide, kPictureSide));
}

TEST(UserListView, ClicksDoubleClicksAndTheMenu)
{
    // Every signal appends a tag and the nickname selected at that moment, so the list records
    // both the order of events and the selection each one saw.
    ListWindow w(300, 400);
    w.add(user(QStringLiteral("a")));
    w.add(user(QStringLiteral("b")));
    QStringList events;
    QObject::connect(&w.view, &UserListView::lv1Click,
                     [&] { events << QStringLiteral("click:") + w.view.selectedNickname(); });
    QObject::connect(&w.view, &UserListView::ULMenuPopup,
                     [&] { events << QStringLiteral("popup:") + w.view.selectedNickname(); });
    QObject::connect(&w.view, &UserListView::rowDoubleClicked,
                     [&](int row) { events << QStringLiteral("double:%1").arg(row); });

    // y 62 lies inside row 1 (42 to 83), so the click selects "b".
    QTest::mouseClick(w.view.viewport(), Qt::LeftButton, {}, QPoint(100, 42 + 20));
    EXPECT_EQ(w.view.selectedRow(), 1);
    QTest::mouseDClick(w.view.viewport(), Qt::LeftButton, {}, QPoint(100, 20));
    // A click on the empty part of the list leaves nothing selected.
    QTest::mouseClick(w.view.viewport(), Qt::LeftButton, {}, QPoint(100, 300));
    EXPECT_EQ(w.view.selectedRow(), -1);
    EXPECT_EQ(events.first(), QStringLiteral("click:b"));
    EXPECT_TRUE(events.contains(QStringLiteral("popup:a")));
    EXPECT_EQ(events.indexOf(QStringLiteral("double:0")), events.indexOf(QStringLiteral("popup:a")) + 1);
    // A click below the last row emits lv1Click with nothing selected, so the nickname is empty.
    EXPECT_EQ(events.last(), QStringLiteral("click:"));

    // The right button selects the row under it, prepares the menu and opens it.
    events.clear();
    // An action is added so the menu has something to show when it opens.
    w.view.ULMenu()->addAction(QStringLiteral("Private Chat"));
    // A mouse context event on row 1 selects "b" first, so the popup signal already sees it.
    QContextMenuEvent onRow(QContextMenuEvent::Mouse, QPoint(50, 42 + 10),
                            w.view.viewport()->mapToGlobal(QPoint(50, 52)));
    QApplication::sendEvent(w.view.viewport(), &onRow);
    EXPECT_EQ(events, QStringList{QStringLiteral("popup:b")});
    EXPECT_TRUE(w.view.ULMenu()->isVisible());
    w.view.ULMenu()->hide();
    // Off the rows, the right button clears the selection, so the popup signal sees an empty
    // nickname; the menu is hidden again so the next event starts closed.
    QContextMenuEvent offRows(QContextMenuEvent::Mouse, QPoint(50, 300),
                              w.view.viewport()->mapToGlobal(QPoint(50, 300)));
    QApplication::sendEvent(w.view.viewport(), &offRows);
    EXPECT_EQ(events.last(), QStringLiteral("popup:"));
    w.view.ULMenu()->hide();

    // The menu key keeps the selection.
    w.view.selectRow(0);
    // A keyboard context event ignores its position, so the selected row 0 stays selected despite
    // the point below the rows.
    QContextMenuEvent fromKey(QContextMenuEvent::Keyboard, QPoint(50, 300),
                              w.view.viewport()->mapToGlobal(QPoint(50, 300)));
    QApplication::sendEvent(w.view.viewport(), &fromKey);
    EXPECT_EQ(events.last(), QStringLiteral("popup:a"));
    w.view.ULMenu()->hide();

    // A name clicked in the chat selects its row (the last one of that name).
    w.add(user(QStringLiteral("a")));
    EXPECT_TRUE(w.view.selectUser(QStringLiteral("a")));
    EXPECT_EQ(w.view.selectedRow(), 2);
    EXPECT_FALSE(w.view.selectUser(QStringLiteral("zz")));
}

TEST(UserListView, SelectionFollowsItsUserThroughReordering)
{
    // The Mic value of 1 on "h" moves it to the top when SortNum sorts. The selection must stay on
    // "b" even though b's row number changes.
    ListWindow w(300, 400);
    w.add(user(QStringLiteral("a")));
    w.add(user(QStringLiteral("b")));
    w.add(user(QStringLiteral("h"), {{UserColumn::Mic, QStringLiteral("1")}}));
    w.view.selectRow(1);
    w.view.users()->SortNum();
    EXPECT_EQ(w.view.selectedNickname(), QStringLiteral("b"));
    EXPECT_EQ(w.view.users()->text(0, UserColumn::Nickname), QStringLiteral("h"));
}

TEST(UserListView, PicturesOfTheProgramLoad)
{
    // The test is skipped where the asset folder cannot be found, because the check needs the real
    // pictures.
    if (!QFileInfo::exists(tarnelo::assetPath(QStringLiteral("icons/avatars/0.png"))))
        GTEST_SKIP() << "the program's pictures are not beside the test";
    // These checks hold the real pictures to the sizes the fixture uses, so the pixel positions in
    // the other tests match the program.
    const UserListImages images = UserListImages::fromAssets();
    ASSERT_EQ(images.avatars.size(), kAvatarCount);
    for (int i = 0; i < kAvatarCount; ++i)
        EXPECT_EQ(images.avatars.at(i).size(), QSize(26, 26)) << i;
    for (int i = 0; i < kStateIconCount; ++i)
        EXPECT_FALSE(images.stateIcons.at(i).isNull()) << i;
    for (int i = 0; i < kBackgroundCount; ++i)
        EXPECT_EQ(images.backgrounds.at(i).height(), 41) << i;
    EXPECT_EQ(images.separator.width(), 215);
}

TEST(UserListView, RowsSpanTheListAfterResizing)
{
    // The rows are laid out at 150 wide and then widened to 420, so the test shows that rows
    // follow a resize rather than keeping their first width.
    ListWindow w(150, 300);
    w.add(user(QStringLiteral("a")));
    w.add(user(QStringLiteral("b")));
    QApplication::processEvents();
    w.view.resize(420, 300);
    QApplication::processEvents();
    // A click far right on a row still selects it, and the icons follow the new width.
    QTest::mouseClick(w.view.viewport(), Qt::LeftButton, {}, QPoint(400, 42 + 20));
    EXPECT_EQ(w.view.selectedRow(), 1);
    EXPECT_EQ(w.view.visualRect(w.view.users()->index(1, 0)).width(), 420);
    // Changing one cell must replan the row at the new width: the webcam is sampled at 420 − 106 +
    // 10 = 324.
    w.view.users()->setText(1, UserColumn::Cam, QStringLiteral("1"));
    EXPECT_EQ(w.view.renderRow(1).pixelColor(420 - 106 + 10, 16), stateColor(IconWebcam));
}

TEST(UserListView, ABorderAroundTheListKeepsTheOffsetsInside)
{
    ListWindow w(300, 200);
    // A 1-pixel border leaves a 298-wide viewport, so every right-aligned offset is counted from
    // 298, not from 300.
    w.view.setStyleSheet(QStringLiteral("#lv1 { border: 1px solid #123456; }"));
    w.add(user(QStringLiteral("a"), {{UserColumn::ClrType, QStringLiteral("1")}}));
    QApplication::processEvents();
    ASSERT_EQ(w.view.frameWidth(), 1);
    QImage shown = w.view.viewport()->grab().toImage();
    // The badge's 24 columns start exactly 30 pixels left of the inner edge.
    EXPECT_EQ(shown.pixelColor(298 - 30, 12), badgeColor(0));
    EXPECT_NE(shown.pixelColor(298 - 30 + 24, 12), badgeColor(0));
    w.fillTo(5); // 5 × 42 > 198: the scroll bar shows
    ASSERT_TRUE(w.view.verticalScrollBar()->isVisible());
    shown = w.view.viewport()->grab().toImage();
    EXPECT_EQ(shown.width(), 298 - kScrollBarWidth);
    // With the scroll bar, the badge moves 15 further left: 298 − 45 = 253. Its 24 columns end at
    // 277.
    EXPECT_EQ(shown.pixelColor(298 - 45, 12), badgeColor(0));
    EXPECT_NE(shown.pixelColor(298 - 45 + 24, 12), badgeColor(0));
}

namespace {

// Clips the area to the image before counting, so a box that runs past the row's edge never reads
// pixels outside it.
int countDark(const QImage &image, const QRect &area)
{
    return countNear(image, area.intersected(image.rect()), QColor(0, 0, 0), 60);
}

} // namespace

TEST(UserListView, LongNamesEndInAnEllipsisClearOfTheIconsInBothDirections)
{
    for (const bool rtl : {false, true}) {
        // 292 pixels is narrow enough that 40 W's cannot fit between the avatar and the icons. The
        // same row is planned once left to right and once right to left.
        ListWindow w(292, 400);
        w.view.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        w.add(user(QString(40, QLatin1Char('W')), {{UserColumn::ClrType, QStringLiteral("1")},
                                                   {UserColumn::IcState, QStringLiteral("2")},
                                                   {UserColumn::Cam, QStringLiteral("1")},
                                                   {UserColumn::Mic, QStringLiteral("3")},
                                                   {UserColumn::MutePr, QStringLiteral("1")},
                                                   {UserColumn::Icon, QStringLiteral("7")}}));
        w.add(user(QStringLiteral("Sami")));
        QApplication::processEvents();
        const RowPlan plan = w.view.planFor(0);
        ASSERT_TRUE(plan.name.has_value());
        // The name is cut to fit its box and ends in kEllipsis. Its width, measured by the
        // delegate's own font, stays within the box.
        EXPECT_TRUE(plan.name->text.endsWith(kEllipsis)) << rtl;
        EXPECT_LE(UserListDelegate::textWidth(plan.name->text, plan.name->style), plan.name->width) << rtl;
        EXPECT_EQ(w.view.planFor(1).name->text, QStringLiteral("Sami"));

        const QImage row = w.view.renderRow(0);
        int icons = 0;
        // Only the badge and state-icon operations are checked; the avatar and strip are skipped.
        // Each icon's full 24-wide column over the row's height must hold no dark pixel, and its
        // centre must show its own fixture colour.
        for (const ImageOp &op : plan.images) {
            if (op.set != ImageSet::Badges && op.set != ImageSet::StateIcons)
                continue;
            ++icons;
            // Every icon keeps its own picture: no letter is drawn over it.
            EXPECT_EQ(countDark(row, QRect(op.x, 0, kIconSide, kUserRowHeight)), 0) << rtl << " icon " << op.index;
            EXPECT_EQ(row.pixelColor(op.x + 12, op.y + 12),
                      op.set == ImageSet::Badges ? badgeColor(op.index) : stateColor(op.index));
        }
        // The record turns on five icons: a badge, a status, the webcam, the microphone and the
        // private ban.
        EXPECT_EQ(icons, 5);
        // The name is drawn in its box beside the avatar.
        const QRect box(plan.name->x, 0, plan.name->width, kUserRowHeight);
        EXPECT_GT(countDark(row, box), 30) << rtl;
        // Mirrored: the avatar on the right, the badge at the left edge.
        const int avatarX = rtl ? 292 - 8 - 26 : 8;
        const int badgeX = rtl ? 30 - 24 : 292 - 30;
        EXPECT_EQ(row.pixelColor(avatarX + 13, 8 + 13), avatarColor(7)) << rtl;
        EXPECT_EQ(row.pixelColor(badgeX + 12, 2 + 12), badgeColor(0)) << rtl;
        // The kTextLeft margin on the avatar's side stays free of dark pixels, so the name never
        // runs into the avatar.
        EXPECT_EQ(countDark(row, QRect(rtl ? 292 - kTextLeft : 0, 0, kTextLeft, kUserRowHeight)), 0) << rtl;
        // The list paints what it plans.
        const QImage shown = w.view.viewport()->grab().toImage();
        for (const QPoint p : {QPoint(avatarX + 13, 21), QPoint(badgeX + 12, 14), QPoint(box.center().x(), 20)})
            EXPECT_EQ(shown.pixelColor(p), row.pixelColor(p)) << rtl << " " << p.x();
    }
}

TEST(UserListView, TheRowsTurnRoundWhenTheWindowDoes)
{
    QWidget window;
    window.resize(300, 300);
    // The view is a child of a plain window, so it inherits that window's layout direction.
    auto *view = new UserListView(&window);
    view->setImages(fixtureImages());
    view->setGeometry(0, 0, 300, 300);
    view->users()->addRow(user(QStringLiteral("a"), {{UserColumn::Icon, QStringLiteral("4")}}));
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(view->viewport()->grab().toImage().pixelColor(8 + 13, 21), avatarColor(4));
    // The Arabic interface turns the whole window right to left.
    window.setLayoutDirection(Qt::RightToLeft);
    QApplication::processEvents();
    // After the window turns right to left, the view's geometry reports the new direction, and the
    // avatar centre moves to 300 − 8 − 13 = 279.
    EXPECT_TRUE(view->geometryNow().rightToLeft);
    EXPECT_EQ(view->viewport()->grab().toImage().pixelColor(300 - 8 - 13, 21), avatarColor(4));
}

TEST(UserListView, NobodyIsSelectedAfterTheSelectedUserLeaves)
{
    struct Case {
        const char *what;
        int selected;
        const char *leaving;
        QString after; // the selected nickname afterwards
    };
    // After the selected user leaves, nothing is selected at all, neither a neighbour nor the row
    // that slid into the removed row's place. After someone else leaves, the selection stays with
    // the same nickname, even when its row number drops.
    const std::vector<Case> cases = {
        {"first leaves", 0, "a", QString()},
        {"middle leaves", 1, "b", QString()},
        {"last leaves", 2, "c", QString()},
        {"someone else leaves", 0, "c", QStringLiteral("a")},
        {"someone above leaves", 2, "a", QStringLiteral("c")},
    };
    // A fresh list for each case, so no selection carries over between cases.
    for (const Case &c : cases) {
        ListWindow w(300, 400);
        for (const char *n : {"a", "b", "c"})
            w.add(user(QString::fromLatin1(n)));
        w.view.selectRow(c.selected);
        ASSERT_TRUE(w.view.users()->removeUser(QString::fromLatin1(c.leaving)));
        QApplication::processEvents();
        EXPECT_EQ(w.view.selectedNickname(), c.after) << c.what;
        // An empty nickname must also mean no selected row and no current index, so keyboard moves
        // cannot start from a stale row.
        if (c.after.isEmpty()) {
            EXPECT_EQ(w.view.selectedRow(), -1) << c.what;
            EXPECT_FALSE(w.view.currentIndex().isValid()) << c.what;
        }
    }

    // A row clicked and then let go of (a click on the empty part) stays unselected
    // when its user leaves, too.
    ListWindow w(300, 400);
    for (const char *n : {"a", "b", "c"})
        w.add(user(QString::fromLatin1(n)));
    // The click on row 1 and then on the empty area leaves a current index behind without a
    // selection. Removing "b" must not bring the selection back.
    QTest::mouseClick(w.view.viewport(), Qt::LeftButton, {}, QPoint(100, 42 + 20));
    ASSERT_EQ(w.view.selectedNickname(), QStringLiteral("b"));
    QTest::mouseClick(w.view.viewport(), Qt::LeftButton, {}, QPoint(100, 300));
    ASSERT_EQ(w.view.selectedRow(), -1);
    w.view.users()->removeUser(QStringLiteral("b"));
    QApplication::processEvents();
    EXPECT_EQ(w.view.selectedRow(), -1);
}
