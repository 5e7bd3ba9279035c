#pragma once
// Which entries of the user menu and which quick buttons a user gets for the selected
// row: decided from the own rank and privilege string, the selected user's rank,
// microphone place, webcam, badge and mute columns, and whether the row is the own
// one. The rules are applied in order on top of the state the menu is in, as the
// window keeps its entries between clicks; a step that does not mention an entry
// leaves it as it was. No widgets here: the window copies the result onto its menu.

#include <QString>
#include <array>

namespace tarnelo::room {

enum class MenuItem {
    Status,
    PrivateChat,
    ViewWebcam,
    ViewProfile,
    Mention,
    Ignore,
    AdminMenu,
    BanUser,
    MuteUser,
    UnMuteUser,
    Kickout,
    UpdateMicTime,
    UnlimitedMicTime,
    LowerHand,
    LowerAllButMe,
    LowerAllButSelected,
    GiveMic,
    DuplexTalk,
    SendWarning,
    ClearText,
    SendVote,
    UserInfo,
    Broadcast,
    Manage,
    BandServer,
};
inline constexpr int kMenuItemCount = int(MenuItem::BandServer) + 1;

// `btnQ1` kick, `btnQ2` ban, `btnQ3` info, `btnQ4` clear for all, `btnQ5` broadcast,
// `btnQ6` accounts (always off), `btnSettings`.
enum class QuickButton { Q1, Q2, Q3, Q4, Q5, Q6, Settings };
inline constexpr int kQuickButtonCount = int(QuickButton::Settings) + 1;

// What the rules read. Text values are compared as the server sent them.
struct MenuInputs {
    QString rank;       // own rank digit
    QString privileges; // own privilege string
    bool selected = false;
    bool self = false; // the selected row is the own one
    // Columns of the selected row.
    QString type, mic, cam, clrType, idUser;
    QString muteTx, mutePr, muteAu, muteCa;
    QString nickname;
    bool talkButtonStops = false; // the own talk button reads "توقف" or "Stop"
    int remainingTalk = 0;        // `se6`: 0 means unlimited
};

struct MenuState {
    std::array<bool, kMenuItemCount> visible;
    std::array<bool, kMenuItemCount> enabled;
    std::array<bool, kQuickButtonCount> buttons; // enabled
    QString mentionCaption;                      // nickname + ", "
    bool ignoreCaptionUnignore = false;          // the Ignore entry offers to lift it

    MenuState()
    {
        visible.fill(true);
        enabled.fill(true);
        buttons.fill(false);
    }
    bool shown(MenuItem item) const { return visible[size_t(item)]; }
    bool on(MenuItem item) const { return enabled[size_t(item)]; }
    bool button(QuickButton b) const { return buttons[size_t(b)]; }
    void show(MenuItem item, bool v = true) { visible[size_t(item)] = v; }
    void hide(MenuItem item) { show(item, false); }
    void enable(MenuItem item, bool v) { enabled[size_t(item)] = v; }
    void setButton(QuickButton b, bool v) { buttons[size_t(b)] = v; }
};

// The rules run on every click on the list (`lv1Click`).
MenuState applySelectionRules(MenuState state, const MenuInputs &in);
// The preparation before the menu opens (`ULMenuPopup`): with no selection the user
// entries go; otherwise the first ones come back and the selection rules run.
MenuState prepareMenu(MenuState state, const MenuInputs &in);

// Entries that check their privilege again when chosen: the privilege position, or
// 0 for entries without one (4 for the microphone orders, which refuse silently).
int privilegeOf(MenuItem item);
// The minimum own rank an entry needs when chosen (2 for the staff entries, 8 for
// Band Server, 0 otherwise).
int minimumRankOf(MenuItem item);
// True when the entry may run now; false shows the permission message (or, for the
// microphone entries, does nothing).
bool mayRun(MenuItem item, const QString &rank, const QString &privileges);
bool isMicrophoneItem(MenuItem item);

// The order of a microphone entry: target, own name, room, then the target's rank
// (Give Mic: the nickname of the first row of the list). Empty for other entries.
QString microphoneLine(MenuItem item, const QString &target, const QString &own, const QString &room,
                       const QString &last);

// "لا تملك صلاحيات كافية لاجراء هذا الامر" and its translations, by language code.
QString permissionMessage(const QString &language);

// Login seconds and ban remains as "n Days", "n Hours", "n Mins", "n Secs" or "Forever";
// in the Arabic interface ("1") with the Arabic units.
QString durationText(const QString &seconds, const QString &language);

} // namespace tarnelo::room
