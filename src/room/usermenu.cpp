/*
 * Builds the quick-button bar and fills the user menu, then shows, hides and enables both from a
 * MenuState. Each quick button starts disabled with its disabled picture and emits `chosen` with
 * its own QuickButton value; `QuickBar::apply` later swaps the enabled state and the picture
 * together. `UserMenu` stores every action at its MenuItem slot in `m_actions`, because `apply`
 * walks every slot by index, so each MenuItem needs an action made in the constructor. The status
 * submenu's six entries are separate and report a status code through `statusChosen`.
 */
#include "usermenu.h"

#include "roomwidgets.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace tarnelo::room {

namespace {

// One entry per QuickButton: the object name, the two picture indices handed to `toolbarIcon`, and
// the hint text passed to `toolButton`.
struct ButtonLook {
    const char *name;
    int enabledPicture, disabledPicture;
    const char *hint;
};

// Same order as QuickButton; hints are set by the language rows.
const ButtonLook kButtons[kQuickButtonCount] = {
    {"btnQ1", 21, 35, "طرد المستخدم"},         {"btnQ2", 18, 36, "حظر المستخدم"},
    {"btnQ3", 20, 37, "معلومات المستخدم"},     {"btnQ4", 19, 38, "مسح النص للجميع"},
    {"btnQ5", 16, 39, "Broadcast message"},    {"btnQ6", 40, 40, "Add/Edit Account"},
    {"btnSettings", 15, 41, "اعدادات الغرفة"},
};

// Layout order of the bar: kick, ban, info, accounts, broadcast, clear, settings.
constexpr QuickButton kBarOrder[] = {QuickButton::Q1, QuickButton::Q2, QuickButton::Q3,      QuickButton::Q6,
                                     QuickButton::Q5, QuickButton::Q4, QuickButton::Settings};

} // namespace

QuickBar::QuickBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("QuickBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(1);
    for (int i = 0; i < kQuickButtonCount; ++i) {
        const ButtonLook &look = kButtons[i];
        m_buttons[size_t(i)] = toolButton(this, look.name, look.disabledPicture, QString::fromUtf8(look.hint));
        m_buttons[size_t(i)]->setEnabled(false);
        // `i` is captured by value, so each button reports its own enum index rather than the
        // loop's last value.
        connect(m_buttons[size_t(i)], &QToolButton::clicked, this, [this, i] { emit chosen(QuickButton(i)); });
    }
    // Layout order differs from enum order (Q6 sits after Q3, Q4 after Q5), while `m_buttons`
    // stays indexed by enum value.
    for (const QuickButton b : kBarOrder)
        row->addWidget(m_buttons[size_t(b)]);
    // The stretch keeps the buttons packed at the leading edge of the bar when it is wider than
    // they are.
    row->addStretch(1);
}

void QuickBar::apply(const MenuState &state)
{
    for (int i = 0; i < kQuickButtonCount; ++i) {
        // Q6 stays disabled here whatever the state holds, so it always shows its disabled
        // picture.
        const bool on = state.buttons[size_t(i)] && QuickButton(i) != QuickButton::Q6;
        QToolButton *b = m_buttons[size_t(i)];
        b->setEnabled(on);
        b->setIcon(toolbarIcon(on ? kButtons[i].enabledPicture : kButtons[i].disabledPicture));
    }
    update();
}

QString ignoreCaption(bool unignore, const QString &language)
{
    // Language code "1" picks the Arabic captions; any other code, including an empty one, gets
    // English.
    if (language == QLatin1String("1"))
        return unignore ? QStringLiteral("الغاء تجاهل") : QStringLiteral("تجاهل");
    return unignore ? QStringLiteral("UnIgnore") : QStringLiteral("Ignore");
}

UserMenu::UserMenu(QMenu *menu, QObject *parent) : QObject(parent), m_menu(menu)
{
    using I = MenuItem;
    // Stores each action at its MenuItem slot and forwards its trigger as `chosen(item)`, so
    // listeners get the enum rather than the action.
    auto add = [this](QMenu *into, I item, const char *name, const char *text) {
        QAction *a = menuAction(into, name, QString::fromUtf8(text));
        m_actions[size_t(item)] = a;
        connect(a, &QAction::triggered, this, [this, item] { emit chosen(item); });
    };
    m_status = named(new QMenu(QStringLiteral("Status"), menu), "Status2");
    // `addMenu` returns the submenu's own action, so hiding or disabling the Status slot affects
    // the whole submenu.
    m_actions[size_t(I::Status)] = menu->addMenu(m_status);
    const char *states[][2] = {{"Available2", "Available"}, {"Away2", "Away"},    {"Busy2", "Busy"},
                               {"Phone1", "Phone"},         {"Lunch1", "Eating"}, {"Sleeping1", "Sleeping"}};
    // The row index is the status code: `statusChosen` emits it and `markStatus` checks by it, so
    // the order of `states` fixes the codes 0 to 5.
    for (int i = 0; i < 6; ++i) {
        QAction *a = menuAction(m_status, states[i][0], QString::fromUtf8(states[i][1]), true);
        m_statusItems[size_t(i)] = a;
        connect(a, &QAction::triggered, this, [this, i] { emit statusChosen(i); });
    }
    add(menu, I::PrivateChat, "PrivateChat1", "Private Chat");
    add(menu, I::ViewWebcam, "mnuViewWebCam", "View Webcam");
    add(menu, I::ViewProfile, "ViewProfile1", "View Profile");
    // Starts with empty text; `apply` gives it the caption from the state.
    add(menu, I::Mention, "mnuMention", "");
    add(menu, I::Ignore, "mnuIgnore", "Ignore");
    m_admin = named(new QMenu(QStringLiteral("Admin Menu"), menu), "AdminMenu1");
    m_actions[size_t(I::AdminMenu)] = menu->addMenu(m_admin);
    add(m_admin, I::BanUser, "BanMachine1", "Ban User");
    add(m_admin, I::MuteUser, "Silent1", "Mute User");
    add(m_admin, I::UnMuteUser, "UnMuteUser1", "UnMute User");
    add(m_admin, I::Kickout, "mnuKick", "Kickout");
    // Separators only split the admin entries into groups; they are not MenuItems and are never
    // hidden by `apply`.
    m_admin->addSeparator();
    add(m_admin, I::UpdateMicTime, "UpdateMicTime1", "Update Mic Time");
    add(m_admin, I::UnlimitedMicTime, "UnlimitedMicTime1", "Unlimited Mic Time");
    add(m_admin, I::LowerHand, "LowerHand1", "Lower Hand");
    add(m_admin, I::LowerAllButMe, "LowerAllHandsButMe1", "Lower All Hands But Me");
    add(m_admin, I::LowerAllButSelected, "LowerAllHandsButSelected1", "Lower All Hands But Selected");
    add(m_admin, I::GiveMic, "GiveMicToSelectedUser1", "Give Mic To Selected User");
    add(m_admin, I::DuplexTalk, "DuplexTalk1", "Duplex Talk");
    m_admin->addSeparator();
    add(m_admin, I::SendWarning, "SendWarning1", "Send Warning");
    add(m_admin, I::ClearText, "ClearTheTextChat1", "Clear The Text Chat");
    add(m_admin, I::SendVote, "SendVote1", "Send Vote");
    add(m_admin, I::UserInfo, "GetUsersInfo1", "Get User's Info");
    add(m_admin, I::Broadcast, "BroadcastMessage1", "Broadcast Message");
    add(m_admin, I::Manage, "Manage1", "Manage");
    add(menu, I::BandServer, "BandServer1", "Band Server");
}

void UserMenu::markStatus(int state)
{
    // A code outside 0 to 5, such as -1, leaves every status entry unchecked.
    for (int i = 0; i < 6; ++i)
        m_statusItems[size_t(i)]->setChecked(i == state);
}

void UserMenu::apply(const MenuState &state, const QString &language)
{
    // Kept so `state()` can report what the entries were last given.
    m_state = state;
    for (int i = 0; i < kMenuItemCount; ++i) {
        QAction *a = m_actions[size_t(i)];
        a->setVisible(state.visible[size_t(i)]);
        a->setEnabled(state.enabled[size_t(i)]);
    }
    QString mention = state.mentionCaption;
    // Each '&' is doubled so a nickname such as "A&B" shows literally instead of making the next
    // letter a shortcut mark.
    action(MenuItem::Mention)->setText(mention.replace(QLatin1Char('&'), QLatin1String("&&"))); // no shortcut marks
    action(MenuItem::Ignore)->setText(ignoreCaption(state.ignoreCaptionUnignore, language));
}

} // namespace tarnelo::room
