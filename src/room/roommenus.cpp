/*
 * Builds the room window's menu bar: a strip of three instant-popup tool buttons, each owning a
 * QMenu. The actions carry the same control names that the rows in roomlanguagerows.cpp give texts
 * for, and start with English texts. Triggered entries are turned into signals carrying a language
 * code, a status number or an about request. The rest of the window reads check states through the
 * small getters and sets them with markStatus and checkLanguage.
 */
#include "roommenus.h"

#include "roomwidgets.h"

#include <QActionGroup>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace tarnelo::room {

namespace {
// Index i holds code i+1. checkLanguage and checkedLanguage both rely on this order matching LG1
// to LG4.
const QString kLanguageCodes[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
}

RoomMenus::RoomMenus(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("barMMenu"));
    setFixedHeight(26);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(2);
    mnuFile = named(new QToolButton(this), "mnuFile");
    mnuOptions = named(new QToolButton(this), "mnuOptions");
    menuHelp = named(new QToolButton(this), "menuHelp");
    for (QToolButton *button : {mnuFile, mnuOptions, menuHelp}) {
        // InstantPopup opens the menu on press, and the style sheet hides the drop-down arrow so
        // the buttons read as menu titles.
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
        row->addWidget(button);
    }
    row->addStretch(1);
    // The menus must exist before the loop below, which reads button->menu() of each button.
    buildFileMenu();
    buildOptionsMenu();
    buildHelpMenu();
    // While a menu is open it has the mouse, and its button never hears that the mouse
    // left it: when the menu closes the button looks again where the mouse is, so that
    // it does not stay drawn raised.
    for (QToolButton *button : {mnuFile, mnuOptions, menuHelp})
        connect(button->menu(), &QMenu::aboutToHide, button, [button] {
            button->setAttribute(Qt::WA_UnderMouse, button->rect().contains(button->mapFromGlobal(QCursor::pos())));
            button->update();
        });
}

void RoomMenus::buildFileMenu()
{
    FileMenu = named(new QMenu(this), "FileMenu");
    MenuItem1 = menuAction(FileMenu, "MenuItem1", QStringLiteral("Clear Text Chat"));
    MenuItem1->setIcon(menuIcon(11));
    MenuItem2 = menuAction(FileMenu, "MenuItem2", QStringLiteral("Save Text Chat"));
    MenuItem2->setIcon(menuIcon(17));
    MenuItem3 = named(FileMenu->addMenu(menuIcon(13), QStringLiteral("Language")), "MenuItem3");
    // The group is exclusive, so checking one language entry unchecks the previous one.
    m_languageGroup = new QActionGroup(this);
    m_languageGroup->setExclusive(true);
    LG1 = menuAction(MenuItem3, "LG1", QStringLiteral("العربية"), true);
    LG2 = menuAction(MenuItem3, "LG2", QStringLiteral("English"), true);
    LG3 = menuAction(MenuItem3, "LG3", QStringLiteral("France"), true);
    LG4 = menuAction(MenuItem3, "LG4", QStringLiteral("Turk"), true);
    // Hidden entries stay in the group, so checkLanguage can still check them with codes 3 and 4.
    LG3->setVisible(false);
    LG4->setVisible(false);
    int i = 0;
    for (QAction *entry : {LG1, LG2, LG3, LG4}) {
        m_languageGroup->addAction(entry);
        // The code is copied into each lambda, so every entry reports its own code.
        const QString code = kLanguageCodes[i++];
        connect(entry, &QAction::triggered, this, [this, code] { emit languageChosen(code); });
    }
    MenuItem4 = menuAction(FileMenu, "MenuItem4", QStringLiteral("Audio Settings"));
    MenuItem4->setIcon(menuIcon(21));
    FileMenu->addSeparator();
    MenuItem14 = menuAction(FileMenu, "MenuItem14", QStringLiteral("Exit"));
    MenuItem14->setIcon(menuIcon(14));
    mnuFile->setMenu(FileMenu);
    mnuFile->setText(QStringLiteral("File"));
}

void RoomMenus::buildOptionsMenu()
{
    OptionsMenu = named(new QMenu(this), "OptionsMenu");
    MenuItem17 = menuAction(OptionsMenu, "MenuItem17", QStringLiteral("Reject Private Messages"), true);
    Status1 = named(OptionsMenu->addMenu(menuIcon(0), QStringLiteral("Status")), "Status1");
    const char *statusNames[] = {"Available1", "Away1", "Busy1", "Phone2", "Eating1", "Sleeping2"};
    const QString statusTexts[] = {QStringLiteral("Available"), QStringLiteral("Away"),   QStringLiteral("Busy"),
                                   QStringLiteral("Phone"),     QStringLiteral("Eating"), QStringLiteral("Sleeping")};
    // State numbers 0 to 5 index statusItems, pick the icon and are the value statusChosen
    // reports. The entries are checkable but belong to no group, so markStatus is what keeps only
    // one of them checked.
    for (int state = 0; state < 6; ++state) {
        statusItems[state] = menuAction(Status1, statusNames[state], statusTexts[state], true);
        statusItems[state]->setIcon(menuIcon(state));
        connect(statusItems[state], &QAction::triggered, this, [this, state] { emit statusChosen(state); });
    }
    OptionsMenu->addSeparator();
    mnuNoSoundAlerts = menuAction(OptionsMenu, "mnuNoSoundAlerts", QStringLiteral("Disable Sound Alerts"), true);
    MnuNoSoundWTalk =
        menuAction(OptionsMenu, "MnuNoSoundWTalk", QStringLiteral("Disable Sound Alerts while talking"), true);
    // Checked from the start, unlike the other switches in this menu.
    MnuNoSoundWTalk->setChecked(true);
    ShowRoomNotices1 = menuAction(OptionsMenu, "ShowRoomNotices1", QStringLiteral("Disable Room Notices"), true);
    DisableImg = menuAction(OptionsMenu, "DisableImg", QStringLiteral("Disable Img"), true);
    OptionsMenu->addSeparator();
    mnuChangePW = menuAction(OptionsMenu, "mnuChangePW", QStringLiteral("Change My Password"));
    mnuChangePW->setIcon(menuIcon(18));
    mnuOptions->setMenu(OptionsMenu);
    mnuOptions->setText(QStringLiteral("Options"));
}

void RoomMenus::buildHelpMenu()
{
    HelpMenu = named(new QMenu(this), "HelpMenu");
    MenuItem20 = menuAction(HelpMenu, "MenuItem20", QStringLiteral("About The Room"));
    MenuItem31 = menuAction(HelpMenu, "MenuItem31", QStringLiteral("About"));
    MenuItem31->setIcon(menuIcon(19));
    F1 = menuAction(HelpMenu, "F1", QStringLiteral("Online Help"));
    F1->setIcon(menuIcon(20));
    MenuItem33 = menuAction(HelpMenu, "MenuItem33", QStringLiteral("Facebook"));
    menuHelp->setMenu(HelpMenu);
    menuHelp->setText(QStringLiteral("Help"));
    // The text is read when the entry is triggered, so the signal carries the caption as currently
    // set, after any language change. The flag is true for the room entry and false for the
    // program entry.
    connect(MenuItem20, &QAction::triggered, this, [this] { emit aboutRequested(true, MenuItem20->text()); });
    connect(MenuItem31, &QAction::triggered, this, [this] { emit aboutRequested(false, MenuItem31->text()); });
}

void RoomMenus::markStatus(int state)
{
    // A state outside 0 to 5, such as -1, leaves all six entries unchecked.
    for (int i = 0; i < 6; ++i)
        statusItems[i]->setChecked(i == state);
}

QString RoomMenus::checkedLanguage() const
{
    int i = 0;
    // Returns the code of the first checked entry, or an empty string while no entry is checked.
    for (const QAction *entry : {LG1, LG2, LG3, LG4}) {
        if (entry->isChecked())
            return kLanguageCodes[i];
        ++i;
    }
    return {};
}

bool RoomMenus::checkLanguage(const QString &code)
{
    QAction *entries[] = {LG1, LG2, LG3, LG4};
    // Example: "2" gives index 1 and checks LG2. Text that is not a number gives 0 from toInt, so
    // the index is -1 and the method returns false without changing anything.
    const int index = code.toInt() - 1;
    if (index < 0 || index > 3)
        return false;
    entries[index]->setChecked(true);
    return true;
}

bool RoomMenus::noSoundAlerts() const
{
    // These getters read the check state at the moment of the call, so they follow the user's last
    // click.
    return mnuNoSoundAlerts->isChecked();
}
bool RoomMenus::noSoundWhileTalking() const
{
    return MnuNoSoundWTalk->isChecked();
}
bool RoomMenus::noRoomNotices() const
{
    return ShowRoomNotices1->isChecked();
}
bool RoomMenus::imagesDisabled() const
{
    return DisableImg->isChecked();
}

} // namespace tarnelo::room
