// Every window of the client speaks the chosen language: texts of the other table,
// Latin text in Arabic or Arabic text in English, and texts too wide for their
// widgets are found by walking the windows (tests/support/languagecheck.h). Windows
// open at the switch change with it, windows made later take it.

#include <gtest/gtest.h>

#include "admin/banlistpage.h"
#include "admin/banuserdialog.h"
#include "admin/broadcastdialog.h"
#include "admin/changepassword.h"
#include "admin/profilewindow.h"
#include "admin/votewindows.h"
#include "app/adminparts.h"
#include "app/clientapp.h"
#include "app/moderationwiring.h"
#include "dispatch/clientsession.h"
#include "languagecheck.h"
#include "room/alertwindows.h"
#include "room/chatmenu.h"
#include "room/chatsidepanel.h"
#include "room/composerbar.h"
#include "room/emoticonwindow.h"
#include "room/privatechats.h"
#include "room/privatetabs.h"
#include "room/roommenus.h"
#include "room/roomrules.h"
#include "room/roomsettings.h"
#include "room/roomstatusbar.h"
#include "room/audiodevicepanel.h"
#include "room/roomwindow.h"
#include "session/aboutwindow.h"
#include "session/keystore.h"
#include "session/usersettings.h"
#include "session/version.h"
#include "session/windowrows.h"
#include "session/windowtexts.h"
#include "clientprogram.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tarnelo;

namespace {

struct Program : test::ClientProgram {
    explicit Program(const QString &lang) : ClientProgram(lang)
    {
        // The room's own facts, as a settings block gives them.
        SettingsStore &settings = app->session()->settings();
        settings.store(room::kArabicName, QStringLiteral("غرفة الاصدقاء"));
        settings.store(room::kEnglishName, QStringLiteral("Friends"));
        settings.store(room::kOwner, QStringLiteral("Omar"));
        settings.store(room::kEmail, QStringLiteral("omar@example.org"));
    }
};

// Names and facts of the room and its people, which stay as they are in either language.
test::LanguageOptions roomOptions()
{
    test::LanguageOptions options;
    options.names = {QStringLiteral("غرفة الاصدقاء"), QStringLiteral("Friends"), QStringLiteral("Omar"),
                     QStringLiteral("omar@example.org"), QStringLiteral("Sara")};
    // Language entries name their language in it; device lists show the system's names.
    options.skip = {QStringLiteral("LG1"), QStringLiteral("LG2"), QStringLiteral("cbb1"), QStringLiteral("cbb2")};
    return options;
}

// The checker itself, on a small window with one fault of each kind.
TEST(LanguageCheck, FindsEachKindOfFault)
{
    QWidget window;
    window.setObjectName(QStringLiteral("Fixture"));
    window.resize(400, 200);
    auto place = [&window](QWidget *w, const char *name, QRect at) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(at);
        return w;
    };
    place(new QLabel(QStringLiteral("ارسال"), &window), "fromTheTable", {0, 0, 100, 20}); // the room's "Send" in Arabic
    place(new QLabel(QStringLiteral("Omar يكتب"), &window), "aName", {0, 30, 150, 20});
    auto *narrow =
        place(new QPushButton(QStringLiteral("اعدادات الصوت المتقدمة جدا"), &window), "narrow", {0, 60, 30, 24});
    place(new QLabel(QStringLiteral("واحد"), &window), "under", {200, 0, 80, 20});
    place(new QLabel(QStringLiteral("اثنان"), &window), "over", {210, 5, 80, 20});
    window.show();
    QApplication::processEvents();

    test::LanguageOptions options;
    options.names = {QStringLiteral("Omar")};
    QStringList found;
    for (const test::TextProblem &p : test::languageProblems(&window, false, options))
        found << p.where;
    // In English: every Arabic text is a fault, the table's one as such.
    EXPECT_TRUE(found.contains(QStringLiteral("fromTheTable.text")));
    EXPECT_TRUE(found.contains(QStringLiteral("aName.text")));
    EXPECT_TRUE(found.contains(QStringLiteral("narrow.text")));

    found.clear();
    for (const test::TextProblem &p : test::languageProblems(&window, true, options))
        found << p.where + QLatin1Char(' ') + p.problem;
    // In Arabic the texts are right; the narrow button and the overlap are not.
    EXPECT_EQ(found.size(), 2) << found.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(found.filter(QStringLiteral("narrow.text needs")).size() == 1);
    EXPECT_TRUE(found.filter(QStringLiteral("under.text / over.text overlaps")).size() == 1);

    narrow->setFixedWidth(narrow->sizeHint().width());
    window.findChild<QLabel *>(QStringLiteral("over"))->move(300, 5);
    EXPECT_TRUE(test::languageProblems(&window, true, options).isEmpty());
}

TEST(LanguageCheck, FindsMnemonicsInArabicCaptions)
{
    QWidget window;
    window.setObjectName(QStringLiteral("Fixture"));
    auto *column = new QVBoxLayout(&window);
    const struct {
        const char *name;
        QString caption;
        bool marked;
    } buttons[] = {
        {"yes", QStringLiteral("&نعم"), true},
        {"no", QStringLiteral("&لا"), true},
        {"inWord", QStringLiteral("ن&عم للكل"), true},
        {"written", QStringLiteral("حفظ && إغلاق"), false}, // an ampersand as written
        {"plain", QStringLiteral("موافق"), false},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(b.caption, &window);
        button->setObjectName(QString::fromLatin1(b.name));
        column->addWidget(button);
    }
    auto *menu = new QMenu(QStringLiteral("&ملف"), &window);
    menu->setObjectName(QStringLiteral("menu"));
    menu->menuAction()->setObjectName(QStringLiteral("menuEntry")); // the menu as an entry of a bar
    menu->addAction(QStringLiteral("ا&فتح"))->setObjectName(QStringLiteral("open"));
    window.show();
    QApplication::processEvents();

    QStringList marked;
    for (const test::TextProblem &p : test::languageProblems(&window, true))
        if (p.problem == QLatin1String("a mnemonic in an Arabic caption"))
            marked << p.where;
    marked.sort();
    EXPECT_EQ(marked, (QStringList{QStringLiteral("inWord.text"), QStringLiteral("menu.title"),
                                   QStringLiteral("menuEntry.text"), QStringLiteral("no.text"),
                                   QStringLiteral("open.text"), QStringLiteral("yes.text")}));
    // English captions keep their mnemonics.
    QPushButton english(QStringLiteral("&Yes"), &window);
    english.setObjectName(QStringLiteral("english"));
    for (const test::TextProblem &p : test::languageProblems(&window, false))
        EXPECT_NE(p.problem, QLatin1String("a mnemonic in an Arabic caption"));
}

TEST(ArabicCaptions, NoArabicTextOfTheTablesCarriesAMnemonic)
{
    const QStringList &texts = test::tableTexts(true);
    ASSERT_FALSE(texts.isEmpty());
    for (const QString &text : texts)
        EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty()) << text.toStdString();
}

class EveryWindow : public ::testing::TestWithParam<const char *> {
protected:
    bool arabic() const { return QString::fromLatin1(GetParam()) == QLatin1String("1"); }
};

TEST_P(EveryWindow, TheLoginWindow)
{
    Program program(QString::fromLatin1(GetParam()));
    test::LanguageOptions options = roomOptions();
    // The title strip carries the product's own title in both tables.
    options.names.append(QStringLiteral("Tarnelo - Login"));
    test::expectOneLanguage(program.app->login(), arabic(), options);
}

TEST_P(EveryWindow, TheRoomWindowWithItsMenusAndAPrivateTab)
{
    Program program(QString::fromLatin1(GetParam()));
    TfrmMain &room = program.room();
    room.show();
    test::expectOneLanguage(&room, arabic(), roomOptions());
    program.app->privateTabs()->chats().PrOpen(QStringLiteral("Sara"));
    room.menus->MenuItem4->trigger(); // the audio panel, unfolded
    room.audioPanel()->setAdvanced(true);
    room.showReconnectPanel();
    QApplication::processEvents();
    test::LanguageOptions options = roomOptions();
    options.shotName = QStringLiteral("TfrmMain-private-audio-reconnect");
    test::expectOneLanguage(&room, arabic(), options);
    room.hide();
}

TEST_P(EveryWindow, TheSavedMessagesWindow)
{
    Program program(QString::fromLatin1(GetParam()));
    test::expectOneLanguage(program.app->composer()->savedMessages(), arabic(), roomOptions());
}

TEST_P(EveryWindow, AlertsAndToasts)
{
    Program program(QString::fromLatin1(GetParam()));
    AlertWindows &alerts = *program.app->alerts();
    QList<TfrmAlert *> shown;
    QObject::connect(&alerts, &AlertWindows::alertShown, [&](TfrmAlert *a) { shown << a; });
    // The refusal of a private chat, as the room gives it in the interface's language.
    const room::AlertTexts texts = room::privateChatRefusal(room::PrivateChatVerdict::Disabled, GetParam());
    alerts.FormClone(texts.heading, texts.body, texts.caption, 4, false, true);
    ASSERT_EQ(shown.size(), 1);
    test::expectOneLanguage(shown[0], arabic(), roomOptions());
    shown[0]->close();
}

TEST_P(EveryWindow, AMessageBoxOfTheRoom)
{
    Program program(QString::fromLatin1(GetParam()));
    // A visitor's picture share is refused with a message box.
    program.room().chatSide->chatMenu->saveToFile->trigger();
    auto *box = program.room().findChild<QMessageBox *>(QStringLiteral("MessageBox"));
    ASSERT_TRUE(box);
    test::expectOneLanguage(box, arabic(), roomOptions());
    box->close();
}

TEST_P(EveryWindow, QtsOwnChoosersAndQuestions)
{
    // The colour chooser of the composer and the settings editor, the file chooser of
    // picture shares and "Save to file", and the yes/no questions are Qt's own windows.
    Program program(QString::fromLatin1(GetParam()));
    test::LanguageOptions options = roomOptions();
    options.names << QStringLiteral("HTML:"); // the colour's web notation, in both
    QColorDialog colours(Qt::red, &program.room());
    colours.setOption(QColorDialog::DontUseNativeDialog);
    test::expectOneLanguage(&colours, arabic(), options);

    QFileDialog files(&program.room());
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setDirectory(QDir::rootPath());
    options.skip << QStringLiteral("lookInCombo") << QStringLiteral("fileNameEdit") << QStringLiteral("listView")
                 << QStringLiteral("treeView") << QStringLiteral("fileTypeCombo") << QStringLiteral("sidebar");
    options.checkFit = false; // its own layout, with the folders' names in it
    test::expectOneLanguage(&files, arabic(), options);

    QMessageBox question(QMessageBox::Question, QStringLiteral("Tarnelo"), QStringLiteral("?"),
                         QMessageBox::Yes | QMessageBox::No, &program.room());
    test::expectOneLanguage(&question, arabic(), roomOptions());
}

// The columns of a button's picture that hold its words (dark pixels: the border, the
// icon and the face are lighter); {-1, -1} when there are none.
std::pair<int, int> wordColumns(QAbstractButton *button)
{
    const QImage image = button->grab().toImage();
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 80) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST_P(EveryWindow, QuestionButtonsShowWholeWordsClearOfTheirBorders)
{
    Program program(QString::fromLatin1(GetParam()));
    QMessageBox question(QMessageBox::Question, QStringLiteral("Tarnelo"), QStringLiteral("?"),
                         QMessageBox::Yes | QMessageBox::No, &program.room());
    // With their icons, as the desktops' themes (GNOME's, the generic one) show them; the
    // test platform's own theme shows none.
    question.button(QMessageBox::Yes)->setIcon(question.style()->standardIcon(QStyle::SP_DialogYesButton));
    question.button(QMessageBox::No)->setIcon(question.style()->standardIcon(QStyle::SP_DialogNoButton));
    question.show();
    QApplication::processEvents();
    if (arabic()) {
        // Whole words: no mnemonic letter drawn apart from the rest.
        EXPECT_EQ(question.button(QMessageBox::Yes)->text(), QStringLiteral("نعم"));
        EXPECT_EQ(question.button(QMessageBox::No)->text(), QStringLiteral("لا"));
    }
    for (QAbstractButton *button : question.buttons()) {
        const auto [first, last] = wordColumns(button);
        const std::string name = button->text().toStdString();
        ASSERT_GE(first, 0) << name << ": no words drawn";
        EXPECT_GE(first, 6) << name << ": words against the left border";
        EXPECT_LE(last, button->width() - 7) << name << ": words against the right border";
    }
}

TEST_P(EveryWindow, TheAboutWindowOnBothPages)
{
    Program program(QString::fromLatin1(GetParam()));
    TfrmMain &room = program.room();
    room.menus->MenuItem20->trigger();
    TfrmAboutPro *about = program.app->about();
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isRoomPage());
    EXPECT_EQ(about->windowTitle(), arabic() ? QStringLiteral("عن البرنامج") : QStringLiteral("About"));
    EXPECT_EQ(about->lblRoomArab->text(), QStringLiteral("غرفة الاصدقاء"));
    EXPECT_EQ(about->lblRoomOwner->text(), QStringLiteral("Omar"));
    test::LanguageOptions options = roomOptions();
    options.shotName = QStringLiteral("TfrmAboutPro-room");
    test::expectOneLanguage(about, arabic(), options);

    // The same window, now on the program's page.
    room.menus->MenuItem31->trigger();
    EXPECT_EQ(program.app->about(), about);
    EXPECT_FALSE(about->isRoomPage());
    EXPECT_EQ(about->windowTitle(), arabic() ? QStringLiteral("عن البرنامج") : QStringLiteral("About"));
    EXPECT_EQ(about->lblVersion->text(), room::RoomStatusBar::plainText(room.statusBar->btnVer));
    // The build's version, the one the package carries.
    EXPECT_EQ(about->lblVersion->text(),
              (arabic() ? QStringLiteral("الاصدار : ") : QStringLiteral("Version : ")) + programVersion());
    options.shotName = QStringLiteral("TfrmAboutPro-program");
    test::expectOneLanguage(about, arabic(), options);
    about->close();
}

TEST_P(EveryWindow, TheEmoticonPicker)
{
    Program program(QString::fromLatin1(GetParam()));
    program.room().show();
    program.room().chatSide->btnSml->click();
    room::TfrmEmoticons *picker = program.app->composer()->emoticons();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->layoutDirection(), arabic() ? Qt::RightToLeft : Qt::LeftToRight);
    test::expectOneLanguage(picker, arabic(), roomOptions());
    picker->close();
    program.room().hide();
}

TEST_P(EveryWindow, TheBanAndMuteDialogsAndTheBanList)
{
    Program program(QString::fromLatin1(GetParam()));
    ModerationWiring &moderation = *program.app->moderation();
    admin::ModerationTarget target;
    target.name = QStringLiteral("Sara");
    target.rank = QStringLiteral("2");
    moderation.banDialog()->setTarget(target, {});
    moderation.banDialog()->setServerBanOffered(true); // as for ranks 8 and 9
    EXPECT_EQ(moderation.banDialog()->chkSvrBan->text(),
              arabic() ? QStringLiteral("حظر من الخادم") : QStringLiteral("Server ban"));
    EXPECT_EQ(moderation.banDialog()->Label5->text(),
              arabic() ? QStringLiteral("الحظر حسب :") : QStringLiteral("Ban by :"));
    test::LanguageOptions banOptions = roomOptions();
    banOptions.names << QStringLiteral("IP حظر"); // the table's own caption
    test::expectOneLanguage(moderation.banDialog(), arabic(), banOptions);
    moderation.muteDialog()->setTarget(target, {});
    test::expectOneLanguage(moderation.muteDialog(), arabic(), roomOptions());
    // The ban list follows the room window's language entry.
    moderation.banList()->takeReply(QStringLiteral("<0>4<1>Sara<2>1234<3>236<4>Omar<5>01/01/2026<6>h<7>c<8>-1<9>"));
    test::LanguageOptions options = roomOptions();
    options.names << QStringLiteral("MID") << QStringLiteral("hdd") << QStringLiteral("cpu") << QStringLiteral("id_con")
                  << QStringLiteral("Bnd Server") << QStringLiteral("01/01/2026");
    test::expectOneLanguage(moderation.banList(), arabic(), options);
    EXPECT_EQ(moderation.banList()->lstBans->topLevelItem(0)->text(int(admin::BanListColumn::Location)),
              arabic() ? QStringLiteral("غير معروف") : QStringLiteral("Unknown"));
    EXPECT_EQ(moderation.banList()->lstBans->topLevelItem(0)->text(int(admin::BanListColumn::Remain)),
              arabic() ? QStringLiteral("دائم") : QStringLiteral("Forever"));
    // Time left and the unban question in the interface's language.
    moderation.banList()->takeReply(QStringLiteral("<0>5<1>Huda<2>1234<3>236<4>Omar<5>01/01/2026<6>h<7>c<8>300<9>"));
    QTreeWidgetItem *huda = moderation.banList()->lstBans->topLevelItem(0);
    EXPECT_EQ(huda->text(int(admin::BanListColumn::Remain)),
              arabic() ? QStringLiteral("5 دقيقة") : QStringLiteral("5 Mins"));
    QString asked;
    moderation.banList()->hooks().confirm = [&asked](const QString &question) {
        asked = question;
        return false;
    };
    moderation.banList()->lstBans->setCurrentItem(huda);
    moderation.banList()->btnDelete->click();
    EXPECT_EQ(asked,
              arabic() ? QStringLiteral("الغاء حظر Huda\rمتاكد ؟") : QStringLiteral("Unban Huda\rAre you sure?"));
    // The countries tab says that there are no country rules, and takes no clicks.
    moderation.banList()->tabs->setCurrentIndex(2);
    options.shotName = QStringLiteral("BanListPage-countries");
    test::expectOneLanguage(moderation.banList(), arabic(), options);
    EXPECT_TRUE(moderation.banList()->lblCountriesNote->isVisibleTo(moderation.banList()));
    for (auto *button : moderation.banList()->pnlCountries->findChildren<QAbstractButton *>())
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_FALSE(moderation.banList()->btnRefresh->isEnabled());
    moderation.banList()->tabs->setCurrentIndex(0);
    EXPECT_TRUE(moderation.banList()->btnRefresh->isEnabled());
    moderation.banDialog()->close();
    moderation.muteDialog()->close();
}

TEST_P(EveryWindow, TheBroadcastVoteProfileAndPasswordWindows)
{
    Program program(QString::fromLatin1(GetParam()));
    AdminParts &admin = *program.app->admin();
    test::LanguageOptions options = roomOptions();
    options.names.append(QStringLiteral("Boss"));

    admin.broadcast()->openBroadcast();
    test::expectOneLanguage(admin.broadcast(), arabic(), options);
    admin.broadcast()->close();
    admin.changePassword()->open();
    test::expectOneLanguage(admin.changePassword(), arabic(), options);
    admin.changePassword()->close();
    admin.profile()->open();
    for (int tab = 0; tab < 3; ++tab) {
        admin.profile()->tabs->setCurrentIndex(tab);
        options.shotName = QStringLiteral("TfrmProfile-in-room-%1").arg(tab);
        test::expectOneLanguage(admin.profile(), arabic(), options);
    }
    admin.profile()->close();
    options.shotName.clear();

    admin::VoteWindows &votes = *admin.votes();
    // The options of a vote are the asker's words.
    options.skip << QStringLiteral("opt1") << QStringLiteral("opt2") << QStringLiteral("opt3");
    votes.openCompose();
    test::expectOneLanguage(votes.own(), arabic(), options);
    votes.showVote(QStringLiteral("?"), {QStringLiteral("1"), QStringLiteral("2"), QString()}, QStringLiteral("Boss"));
    ASSERT_EQ(votes.answerWindows().size(), 1);
    test::expectOneLanguage(votes.answerWindows().front(), arabic(), options);
    votes.showVoteResult(QStringLiteral("?"), {QStringLiteral("1"), QStringLiteral("2"), QString()},
                         QStringLiteral("Boss"), {1, 2, 0});
    ASSERT_EQ(votes.resultWindows().size(), 1);
    test::expectOneLanguage(votes.resultWindows().front(), arabic(), options);
    votes.own()->close();
    votes.answerWindows().front()->close();
    votes.resultWindows().front()->close();
}

INSTANTIATE_TEST_SUITE_P(Language, EveryWindow, ::testing::Values("1", "2"),
                         [](const auto &info) { return std::string(info.param[0] == '1' ? "Arabic" : "English"); });

TEST(WindowTextsRegistry, RowsTakeTheirPlaceInTableOrderOncePerWindow)
{
    WindowTexts texts(nullptr);
    QWidget webcam, muteDialog, picker;
    webcam.setObjectName(lang::kOwnWebcamWindow);
    muteDialog.setObjectName(lang::kMuteDialog);
    picker.setObjectName(lang::kEmoticonPicker);
    // Made in another order than the tables': the webcam window, a window outside the
    // twelve, then the mute dialog, and the picker a second time (made again).
    texts.addWindow(&webcam, lang::ownWebcamWindowRows());
    texts.addWindow(&picker, lang::emoticonPickerRows());
    texts.addWindow(&muteDialog, lang::muteDialogRows());
    texts.addWindow(&picker, lang::emoticonPickerRows());
    QStringList windows;
    for (const lang::Row &row : texts.table(false))
        if (windows.isEmpty() || windows.last() != row.window)
            windows.append(row.window);
    EXPECT_EQ(windows, (QStringList{QStringLiteral("TfrmLogin"), lang::kMuteDialog, lang::kOwnWebcamWindow,
                                    lang::kEmoticonPicker}));

    // The durations arrive with the language, the first one selected.
    auto *cmbTime = new QComboBox(&muteDialog);
    cmbTime->setObjectName(QStringLiteral("cmbTime"));
    cmbTime->addItems({QStringLiteral("old"), QStringLiteral("items")});
    cmbTime->setCurrentIndex(1);
    lang::Lang(texts, QStringLiteral("1"));
    ASSERT_EQ(cmbTime->count(), 8);
    EXPECT_EQ(cmbTime->itemText(0), QStringLiteral("15دقيقة"));
    EXPECT_EQ(cmbTime->currentIndex(), 0);
    EXPECT_EQ(muteDialog.windowTitle(), QStringLiteral("كتم المستخدم"));
    EXPECT_EQ(muteDialog.layoutDirection(), Qt::RightToLeft);
    cmbTime->setCurrentIndex(5);
    lang::Lang(texts, QStringLiteral("2"));
    EXPECT_EQ(cmbTime->itemText(7), QStringLiteral("Forever"));
    EXPECT_EQ(cmbTime->currentIndex(), 0);

    // A dialog made on a window, with a control named like one of the window's: each
    // window's rows reach only its own controls.
    auto *dialog = new QWidget(&webcam, Qt::Dialog);
    dialog->setObjectName(lang::kBanDialog);
    auto *dialogKick = new QPushButton(dialog);
    dialogKick->setObjectName(QStringLiteral("btnKick"));
    auto *panel = new QWidget(&webcam); // the window's own button lies deeper than the dialog's
    auto *kick = new QPushButton(panel);
    kick->setObjectName(QStringLiteral("btnKick"));
    texts.addWindow(dialog, lang::banDialogRows());
    lang::Lang(texts, QStringLiteral("1"));
    EXPECT_EQ(kick->text(), QStringLiteral("فصل"));
    EXPECT_TRUE(dialogKick->text().isEmpty());
}

// The administration dialogs open at a switch change with it: every copy of a vote
// window, with the asker's line rebuilt, and the dialogs made once at start.
TEST(LanguageSwitch, OpenAdministrationDialogsChange)
{
    Program program(QStringLiteral("1"));
    TfrmMain &room = program.room();
    AdminParts &admin = *program.app->admin();
    admin::VoteWindows &votes = *admin.votes();
    test::LanguageOptions options = roomOptions();
    options.names << QStringLiteral("Boss") << QStringLiteral("Huda");
    options.skip << QStringLiteral("opt1") << QStringLiteral("opt2") << QStringLiteral("opt3"); // the asker's words
    admin.broadcast()->openBroadcast();
    admin.changePassword()->open();
    admin.profile()->open();
    votes.openCompose();
    votes.showVote(QStringLiteral("?"), {QStringLiteral("1"), QStringLiteral("2"), QString()}, QStringLiteral("Boss"));
    votes.showVote(QStringLiteral("?"), {QStringLiteral("1"), QStringLiteral("2"), QString()}, QStringLiteral("Huda"));
    votes.showVoteResult(QStringLiteral("?"), {QStringLiteral("1"), QStringLiteral("2"), QString()},
                         QStringLiteral("Boss"), {1, 2, 0});
    ASSERT_EQ(votes.answerWindows().size(), 2);
    EXPECT_EQ(admin.broadcast()->btnOK->text(), QStringLiteral("ارسال"));
    EXPECT_EQ(admin.profile()->tabs->tabText(1), QStringLiteral("تعديل الملف"));

    room.menus->LG2->trigger(); // File → Language → English
    QList<QWidget *> windows = {admin.broadcast(), admin.changePassword(), admin.profile(), votes.own()};
    for (admin::TfrmGotVote *w : votes.answerWindows())
        windows << w;
    windows << votes.resultWindows().front();
    for (QWidget *w : windows) {
        EXPECT_EQ(w->layoutDirection(), Qt::LeftToRight) << w->objectName().toStdString();
        test::expectOneLanguage(w, false, options);
    }
    EXPECT_EQ(admin.broadcast()->windowTitle(), QStringLiteral("Broadcast message"));
    EXPECT_EQ(admin.changePassword()->btnOK->text(), QStringLiteral("Change"));
    EXPECT_EQ(admin.profile()->windowTitle(), QStringLiteral("Me"));
    EXPECT_EQ(admin.profile()->tabs->tabText(1), QStringLiteral("Edit Profile"));
    EXPECT_EQ(votes.answerWindows().at(0)->lblBy->text(), QStringLiteral(" Question by : Boss"));
    EXPECT_EQ(votes.answerWindows().at(1)->lblBy->text(), QStringLiteral(" Question by : Huda"));
    EXPECT_EQ(votes.resultWindows().front()->lblBy->text(), QStringLiteral(" requested by : Boss"));

    // And back: the box whose hint only the Arabic table gives gets none of English's.
    room.menus->LG1->trigger();
    for (QWidget *w : windows)
        test::expectOneLanguage(w, true, options);
    EXPECT_EQ(votes.answerWindows().at(1)->lblBy->text(), QStringLiteral("Huda السؤال من : "));
    EXPECT_EQ(admin.profile()->edtP[7]->placeholderText(), QStringLiteral("المزاج"));

    // French changes no text of the open windows; a vote arriving now shows the
    // design texts, the English ones.
    room.menus->LG3->trigger();
    EXPECT_EQ(admin.broadcast()->btnOK->text(), QStringLiteral("ارسال"));
    votes.showVote(QStringLiteral("?"), {QStringLiteral("1"), QStringLiteral("2"), QString()}, QStringLiteral("Boss"));
    ASSERT_EQ(votes.answerWindows().size(), 3);
    admin::TfrmGotVote *french = votes.answerWindows().back();
    EXPECT_EQ(french->btnOK->text(), QStringLiteral("Vote"));
    EXPECT_EQ(french->lblBy->text(), QStringLiteral(" Question by : Boss"));
    test::expectOneLanguage(french, false, options);
    windows << french;
    for (QWidget *w : windows)
        w->close();
}

TEST(LanguageSwitch, OpenWindowsChangeAndLaterWindowsFollow)
{
    Program program(QStringLiteral("1"));
    TfrmMain &room = program.room();
    room.show();
    room.menus->MenuItem31->trigger();
    QPointer<TfrmAboutPro> about = program.app->about();
    room.chatSide->btnSml->click();
    QPointer<room::TfrmEmoticons> picker = program.app->composer()->emoticons();
    ASSERT_TRUE(about && picker);
    EXPECT_EQ(about->btnClose->text(), QStringLiteral("اغلاق"));

    room.menus->LG2->trigger(); // File → Language → English
    EXPECT_EQ(about->btnClose->text(), QStringLiteral("Close"));
    EXPECT_EQ(about->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(picker->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(picker->sImage1->toolTip(), QStringLiteral("Recently used"));
    test::expectOneLanguage(about, false, roomOptions());
    picker->close();
    about->close();
    ASSERT_TRUE(test::waitUntil([&] { return about.isNull() && picker.isNull(); }));

    // Made again after the switch: English from the start, and back to Arabic with the menu.
    room.menus->MenuItem20->trigger();
    about = program.app->about();
    ASSERT_TRUE(about);
    EXPECT_EQ(about->findChild<QLabel *>(QStringLiteral("lblOwner"))->text(), QStringLiteral("Room Owner : "));
    room.menus->LG1->trigger();
    EXPECT_EQ(about->findChild<QLabel *>(QStringLiteral("lblOwner"))->text(), QStringLiteral("مالك الغرفة : "));
    EXPECT_EQ(about->layoutDirection(), Qt::RightToLeft);
    about->close();
    room.hide();
}

} // namespace
