/*
 * Checks AlertWindows, which builds a new TfrmAlert on every FormClone call and announces it
 * through alertShown. It takes its language, its colours, the end action and the modal hooks from
 * callbacks set beforehand. With the fifth argument true, the alert is modal, shows only its end
 * button, and FormClone returns only after that button is pressed; a plain alert is destroyed when
 * it closes. The single notification window is reused while it is visible and closes a set time
 * after its first showing. Screen reader checks cover the alert role, the names in each language
 * and which button starts with the keyboard.
 */
#include "room/alertwindows.h"

#include "accessibilitycheck.h"
#include "testenv.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace tarnelo;

namespace {

// Collects the visible top-level TfrmAlert windows, so an alert that was closed and destroyed is
// no longer counted.
QList<TfrmAlert *> openAlerts()
{
    QList<TfrmAlert *> list;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *alert = qobject_cast<TfrmAlert *>(w); alert && alert->isVisible())
            list << alert;
    return list;
}

// The columns of the title line where its text is drawn (dark on the light button),
// inside the border; -1 when no text is drawn.
std::pair<int, int> titleInk(TfrmAlert *alert)
{
    // The grab is in device pixels, and the scale turns columns back into logical ones. For
    // example, at ratio 2, device column 200 is column 100.
    const QImage shot = alert->btnTitle->grab().toImage();
    const int scale = qMax(1, qRound(shot.devicePixelRatio()));
    int from = -1, to = -1;
    // A 3-pixel border is skipped on each side. Each column is scanned downward, and the first
    // pixel darker than gray 110 marks the column as inked; from keeps the first inked column and
    // to the last.
    for (int x = 3 * scale; x < shot.width() - 3 * scale; ++x)
        for (int y = 3 * scale; y < shot.height() - 3 * scale; ++y)
            if (qGray(shot.pixel(x, y)) < 110) {
                if (from < 0)
                    from = x / scale;
                to = x / scale;
                break;
            }
    return {from, to};
}

TEST(Alerts, EachAlertIsANewWindow)
{
    AlertWindows alerts;
    QList<TfrmAlert *> shown;
    QObject::connect(&alerts, &AlertWindows::alertShown, [&](TfrmAlert *a) { shown << a; });
    // The icon number counts from one: 3 shows only icons[2]. The sixth argument true shows
    // lblAdmins.
    alerts.FormClone(QStringLiteral("Kicked"), QStringLiteral("You were kicked"), QStringLiteral("Tarnelo"), 3, false,
                     true);
    alerts.FormClone(QStringLiteral("Second"), QStringLiteral("Text"), QStringLiteral("Cap"), 5, false, false);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(openAlerts().size(), 2);
    TfrmAlert *first = shown[0];
    EXPECT_EQ(first->size(), QSize(377, 182));
    // White body under the title strip.
    EXPECT_EQ(first->grab().toImage().pixelColor(4, 100), QColor(Qt::white));
    EXPECT_EQ(first->btnTitle->text(), QStringLiteral("Kicked"));
    EXPECT_FALSE(first->btnTitle->isEnabled());
    EXPECT_EQ(first->mmoMessage->toPlainText(), QStringLiteral("You were kicked"));
    EXPECT_EQ(first->lblCaption->text(), QStringLiteral("Tarnelo"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first->icons[i]->isVisible(), i == 2) << i;
    EXPECT_TRUE(first->lblAdmins->isVisible());
    EXPECT_TRUE(first->btnClose->isVisible());
    EXPECT_FALSE(first->btnEnd->isVisible());
    EXPECT_FALSE(shown[1]->lblAdmins->isVisible());
    EXPECT_TRUE(shown[1]->icons[4]->isVisible());
    // The template keeps the last title.
    EXPECT_EQ(alerts.alertTitle(), QStringLiteral("Second"));

    // The QPointer turns null once the alert is deleted, which is how the test sees that closing
    // destroys it.
    QPointer<TfrmAlert> closed = first;
    first->btnClose->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed.isNull(); })); // destroyed when closed
    EXPECT_EQ(openAlerts().size(), 1);
    shown[1]->close();
}

TEST(Alerts, ModalAlertBlocksUntilItsEndButton)
{
    AlertWindows alerts;
    int ends = 0, opened = 0, closed = 0;
    // Runs once for each press of the end button; the count must reach exactly one.
    alerts.setEndAction([&] {
        ++ends;
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    // The first hook runs when the modal alert opens and the second when it closes, once each.
    alerts.setModalHooks([&] { ++opened; }, [&] { ++closed; });
    bool sawEndOnly = false;
    // FormClone blocks while the modal alert is up, so this timer fires inside its wait, checks
    // the buttons and presses the end button.
    QTimer::singleShot(50, [&] {
        const auto list = openAlerts();
        if (list.size() == 1) {
            TfrmAlert *a = list.first();
            sawEndOnly = a->btnEnd->isVisible() && !a->btnClose->isVisible() && a->isModal();
            a->btnEnd->click();
        }
    });
    alerts.FormClone(QStringLiteral("تعذر الاتصال .."),
                     QStringLiteral("انتهت محاولات اعادة الاتصال سيتم اغلاق البرنامج"), QStringLiteral("Tarnelo"), 5,
                     true, false);
    // FormClone returned only after the alert closed.
    EXPECT_TRUE(sawEndOnly);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
}

TEST(Alerts, AnEndingAlertCannotBeDismissed)
{
    // Escape, the close picture or a close request leave an ending alert open (the
    // program behind it has nothing left to do); a plain alert goes with Escape.
    AlertWindows alerts;
    int ends = 0;
    alerts.setEndAction([&] { ++ends; });
    QStringList survived;
    QTimer::singleShot(50, [&] {
        const auto list = openAlerts();
        if (list.size() != 1)
            return;
        TfrmAlert *a = list.first();
        // Each way of dismissing is tried in turn, and survived records every one that leaves the
        // alert open; only the end button may close it.
        QTest::keyClick(a, Qt::Key_Escape);
        if (a->isVisible())
            survived << QStringLiteral("Escape");
        a->close();
        if (a->isVisible())
            survived << QStringLiteral("close");
        if (!a->imgClose->isVisible())
            survived << QStringLiteral("no close picture");
        a->btnEnd->click();
    });
    alerts.FormClone(QStringLiteral("تعذر الاتصال .."),
                     QStringLiteral("انتهت محاولات اعادة الاتصال سيتم اغلاق البرنامج"), QStringLiteral("Tarnelo"), 5,
                     true, false);
    EXPECT_EQ(survived,
              (QStringList{QStringLiteral("Escape"), QStringLiteral("close"), QStringLiteral("no close picture")}));
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(openAlerts().isEmpty());

    // The fifth argument false gives a plain alert: its close picture shows and Escape destroys
    // it.
    TfrmAlert *plain = nullptr;
    QObject::connect(&alerts, &AlertWindows::alertShown, [&](TfrmAlert *a) { plain = a; });
    alerts.FormClone(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("c"), 1, false, false);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->imgClose->isVisible());
    QPointer<TfrmAlert> gone = plain;
    QTest::keyClick(plain, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return gone.isNull(); }));
}

TEST(Alerts, ArabicAlertsReadRightToLeft)
{
    AlertWindows alerts;
    QString language = QStringLiteral("1");
    // The source is read on each FormClone: "1" gives right-to-left and "2" gives left-to-right.
    // The test changes the variable between the two calls.
    alerts.setLanguageSource([&] { return language; });
    TfrmAlert *last = nullptr;
    QObject::connect(&alerts, &AlertWindows::alertShown, [&](TfrmAlert *a) { last = a; });
    alerts.FormClone(QStringLiteral("مطرود"), QStringLiteral("نص"), QStringLiteral("Tarnelo"), 2, false, false);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->layoutDirection(), Qt::RightToLeft);
    // mapTo with the origin gives the icon's left edge in the alert's coordinates; more than half
    // the width means it sits on the right.
    EXPECT_GT(last->icons[1]->mapTo(last, QPoint()).x(), last->width() / 2); // icon at the right
    // The title line starts at the right.
    auto [from, to] = titleInk(last);
    // from is the leftmost inked column, so right-aligned Arabic text starts past the middle.
    EXPECT_GT(from, last->btnTitle->width() / 2) << from << ".." << to;
    last->close();
    language = QStringLiteral("2");
    alerts.FormClone(QStringLiteral("Kicked"), QStringLiteral("text"), QStringLiteral("Tarnelo"), 2, false, false);
    EXPECT_EQ(last->layoutDirection(), Qt::LeftToRight);
    EXPECT_LT(last->icons[1]->mapTo(last, QPoint()).x(), last->width() / 2);
    std::tie(from, to) = titleInk(last);
    EXPECT_LT(to, last->btnTitle->width() / 2) << from << ".." << to;
    // from must be at least 0, which proves some title text was drawn at all.
    EXPECT_GE(from, 0);
    last->close();
}

TEST(Alerts, TakeTheRoomColoursOnceKnown)
{
    AlertWindows alerts;
    // With no colours yet, the alert shows none. Setting them afterwards must reach the open alert
    // within 2 s, so the source is asked again while the alert is open.
    std::optional<AlertColours> colours;
    alerts.setColourSource([&] { return colours; });
    TfrmAlert *last = nullptr;
    QObject::connect(&alerts, &AlertWindows::alertShown, [&](TfrmAlert *a) { last = a; });
    alerts.FormClone(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("c"), 1, false, false);
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->shownColours().has_value());
    colours = AlertColours{QStringLiteral("#0f87ff"), QStringLiteral("#71b8ff"), QStringLiteral("#003264"), false};
    ASSERT_TRUE(test::waitUntil([&] { return last->shownColours() == colours; }, 2000));
    last->close();
}

TEST(Alerts, AnAlertOutlivingTheProgramAsksNoMoreColours)
{
    // The colour source reads the room window: once the alert surface is gone (the
    // program's windows with it), an alert still open must stop calling it.
    QPointer<TfrmAlert> last;
    // Shared, so the lambda's copy keeps the counter alive and the test can still read it after
    // alerts is gone.
    auto calls = std::make_shared<int>(0);
    {
        AlertWindows alerts;
        alerts.setColourSource([calls]() -> std::optional<AlertColours> {
            ++*calls;
            return std::nullopt;
        });
        QObject::connect(&alerts, &AlertWindows::alertShown, [&](TfrmAlert *a) { last = a; });
        alerts.FormClone(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("c"), 1, false, false);
        ASSERT_TRUE(last);
        // At least two calls shows that the source is asked repeatedly, not just once.
        ASSERT_TRUE(test::waitUntil([&] { return *calls >= 2; }, 2000)); // repainting while the surface lives
    }
    ASSERT_TRUE(last);
    const int after = *calls;
    // After alerts is destroyed, the count must stay fixed; the alert outlived it, so the test
    // deletes the alert itself.
    QTest::qWait(200); // several repaint periods
    EXPECT_EQ(*calls, after);
    delete last.data();
}

TEST(Alerts, NotificationLivesItsTimeFromTheFirstShowing)
{
    AlertWindows alerts;
    // The first value, 1000 ms here, is the notification's life.
    alerts.setLifetimes(1000, 300);
    QElapsedTimer clock;
    clock.start();
    alerts.showNotification(QStringLiteral("Settings saved"));
    QPointer<TfrmNotification> first = alerts.notification();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->size(), QSize(331, 60));
    // 190 of 255 in opacity.
    EXPECT_NEAR(first->windowOpacity(), 190.0 / 255.0, 0.01);
    EXPECT_EQ(first->grab().toImage().pixelColor(3, 3), QColor(Qt::black));
    // A condition that never holds makes this a plain 500 ms wait while events keep running.
    test::waitUntil([] { return false; }, 500);
    // Shown again while the first is still up, it reuses the same window and only replaces the
    // text.
    alerts.showNotification(QStringLiteral("Account saved"));
    EXPECT_EQ(alerts.notification(), first.data());
    EXPECT_EQ(first->lblN->text(), QStringLiteral("Account saved"));
    ASSERT_TRUE(test::waitUntil([&] { return first.isNull(); }, 5000));
    // Counted from the first showing: a restart at the second would close at 1500 ms or later.
    EXPECT_LT(clock.elapsed(), 1450);
    // The earlier window is gone, so a new one is made.
    alerts.showNotification(QStringLiteral("again"));
    ASSERT_NE(alerts.notification(), nullptr); // the next one is a new window
    EXPECT_EQ(alerts.notification()->lblN->text(), QStringLiteral("again"));
}

TEST(Alerts, MentionToastAtTheLeftEdge)
{
    AlertWindows alerts;
    alerts.setLifetimes(300, 300);
    alerts.showMentionToast(QStringLiteral("Ali mentioned you"));
    QPointer<TFrmAlertClock> toast = alerts.mentionToast();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->size(), QSize(309, 77));
    // The toast sits at a fixed point: x 0, y 705.
    EXPECT_EQ(toast->pos(), QPoint(0, 705));
    ASSERT_TRUE(test::waitUntil([&] { return toast.isNull(); }, 2000));
}

} // namespace

namespace {

// Alerts and toasts as a screen reader meets them: the alert role, the title as the
// name and the message as the description, the keyboard on the answer button, a close
// mark named in words, in the alert's language.
TEST(AlertsForReaders, AlertsAreAlertsWithTheirText)
{
    const struct {
        const char *language;
        const char *close;
        const char *answer;
    } cases[] = {{"2", "Close", "OK"}, {"1", "إغلاق", "موافق"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        AlertWindows alerts;
        alerts.setLanguageSource([&] { return QString::fromLatin1(c.language); });
        TfrmAlert *alert = nullptr;
        QObject::connect(&alerts, &AlertWindows::alertShown, [&](TfrmAlert *a) { alert = a; });
        alerts.FormClone(QStringLiteral("Request password modification"),
                         QStringLiteral("Rank password successfully changed"), QStringLiteral("Change Password"), 5,
                         false, false);
        ASSERT_TRUE(alert);
        // Making the alert active lets focus move into it, which the focus check further down
        // needs.
        QApplication::setActiveWindow(alert);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(alert);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::AlertMessage);
        EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Request password modification"));
        EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("Rank password successfully changed"));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(alert->imgClose)->text(QAccessible::Name),
                  QString::fromUtf8(c.close));
        EXPECT_TRUE(alert->btnClose->isDefault());
        EXPECT_TRUE(test::waitUntil([&] { return alert->focusWidget() == alert->btnClose; }));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(alert->btnClose)->text(QAccessible::Name),
                  QString::fromUtf8(c.answer));
        test::expectNamed(alert, QLatin1String(c.language) == QLatin1String("1"),
                          {{QStringLiteral("btnTitle")}, {}}); // the title is the server's text
        alert->close();
    }
}

TEST(AlertsForReaders, AnEndingAlertStartsOnItsEndButton)
{
    AlertWindows alerts;
    alerts.setEndAction([] {});
    bool endFocused = false, endDefault = false;
    // As before, the timer fires inside the blocking FormClone; the end button must be the default
    // button and hold the focus.
    QTimer::singleShot(50, [&] {
        const auto list = openAlerts();
        if (list.size() != 1)
            return;
        TfrmAlert *a = list.first();
        QApplication::setActiveWindow(a);
        endDefault = a->btnEnd->isDefault();
        endFocused = test::waitUntil([&] { return a->focusWidget() == a->btnEnd; });
        a->btnEnd->click();
    });
    alerts.FormClone(QStringLiteral("تعذر الاتصال .."),
                     QStringLiteral("انتهت محاولات اعادة الاتصال سيتم اغلاق البرنامج"), QStringLiteral("Tarnelo"), 5,
                     true, false);
    EXPECT_TRUE(endDefault);
    EXPECT_TRUE(endFocused);
}

TEST(AlertsForReaders, ToastsAreAlertsNamedWithTheirText)
{
    AlertWindows alerts;
    alerts.showNotification(QStringLiteral("Private Messages rejected"));
    QAccessibleInterface *toast = QAccessible::queryAccessibleInterface(alerts.notification());
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->role(), QAccessible::AlertMessage);
    EXPECT_EQ(toast->text(QAccessible::Name), QStringLiteral("Private Messages rejected"));
    // The next notice while the toast is up takes its place for readers too.
    alerts.showNotification(QStringLiteral("Private Messages allowed"));
    // The same interface reports the new text, so the second notice reused the open window.
    EXPECT_EQ(toast->text(QAccessible::Name), QStringLiteral("Private Messages allowed"));
    alerts.showMentionToast(QStringLiteral("Omar mentioned you"));
    QAccessibleInterface *mention = QAccessible::queryAccessibleInterface(alerts.mentionToast());
    EXPECT_EQ(mention->role(), QAccessible::AlertMessage);
    EXPECT_EQ(mention->text(QAccessible::Name), QStringLiteral("Omar mentioned you"));
}

} // namespace
