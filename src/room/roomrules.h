#pragma once
// The room window's rules that do not need a window: which buttons the room's
// settings allow, the lines its menus send, the audio device lists, the texts of the
// status bar and what one tick of the UI ticker does.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

namespace tarnelo {
class SettingsStore;
}

namespace tarnelo::room {

// ---- ChangeSetting ------------------------------------------------------------
enum class SettingGroup : int { Voice = 1, Webcam = 2, Emoticons = 3, All = -1 };

struct VoiceRule {
    std::optional<bool> talkEnabled; // none: the policy value is unknown, the button stays
    bool releaseMic = false;         // send "**Ma(0)**": disabled while queued or talking
    std::optional<int> talkSeconds;  // `se6` for the own rank
};
// `micBanned`: the own microphone ban flag `MU3` is "1"; the policy never enables the
// talk button of a banned user.
VoiceRule voiceRule(const SettingsStore &settings, const QString &rank, const QString &talkHint, bool micBanned);

struct WebcamRule {
    bool camEnabled = false; // false: the own webcam window closes as well
};
WebcamRule webcamRule(const SettingsStore &settings, const QString &rank, bool camBanned);

struct EmoticonRule {
    std::optional<bool> enabled; // none: emoticons-off holds neither "0" nor "1"
    std::optional<int> picture;  // tool bar picture: 1 enabled, 42 disabled
};
EmoticonRule emoticonRule(const SettingsStore &settings);

// ---- Private chat from the user list ------------------------------------------
enum class PrivateChatVerdict {
    NotOffered, // the own row: there is nobody to talk to
    Open,
    AdminsOnly, // the room keeps private chat for administrators
    Disabled,   // the room allows it to nobody (or to ranks above ours)
};
// `ownRow`: the row is the own user's; the room's private-chat policy decides the rest
// ("0" everybody, "1" ranks 1 to 9, "2" ranks 2 to 9, "3" nobody). A private-message
// ban does not keep the conversation closed: its composer is read-only instead.
PrivateChatVerdict privateChatVerdict(bool ownRow, const SettingsStore &settings, const QString &rank);

struct AlertTexts {
    QString caption;
    QString heading;
    QString body;
};
// What the refusal alert says; all empty in French and Turkish, which have no texts for it.
AlertTexts privateChatRefusal(PrivateChatVerdict verdict, const QString &language);

// ---- Outbound lines -----------------------------------------------------------
// "**Change(State)**": 0 Available, 1 Away, 2 Busy, 3 Phone, 4 Eating, 5 Sleeping.
QString statusLine(int state, const QString &ownName, const QString &room);
QString releaseMicLine(const QString &ownName, const QString &room); // "**Ma(0)**"

// ---- Audio devices ------------------------------------------------------------
enum class DeviceDirection { Recording, Playback };
inline constexpr int kDeviceMenuSlots = 10;

QString defaultDeviceText(DeviceDirection direction, const QString &language);
// Said when a turn starts on a machine without a microphone, and shown in place of the
// recording device list there.
QString noMicrophoneText(const QString &language);

struct DeviceList {
    QStringList entries; // the default device first, then the system's devices in order
    QStringList devices; // the system's devices alone
    int selected = 0;    // the remembered index; an index the list no longer has is 0
    // False for recording on a machine without a microphone: the only entry then says
    // so, and there is nothing to choose (no "default" device that does not exist).
    bool available = true;
    QString buttonText() const { return entries.value(selected); }
    // What the drop-down menu shows: at most ten entries, hint = the list index.
    QStringList menuEntries() const { return entries.mid(0, kDeviceMenuSlots); }
    // The device number an audio device takes: -1 is the system's default device.
    static int deviceNumberFor(int listIndex) { return listIndex - 1; }
};
DeviceList deviceList(DeviceDirection direction, const QString &language, const QStringList &deviceNames,
                      const QString &rememberedIndex);

// ---- Status bar ---------------------------------------------------------------
QString userNameText(const QString &language, const QString &ownName); // `btnUserName`
QString roomCountText(const QString &language, int count);             // `btnCount`
// `btnRoomName`: the Arabic name for Arabic, the English name otherwise.
QString roomNameText(const QString &language, const QString &arabicName, const QString &englishName);
// The room-window rows of the language tables know only Arabic ("1") and English.
QString roomNameTableText(const QString &code, const QString &arabicName, const QString &englishName);
QString userNameTableText(const QString &code, const QString &ownName);
QString roomCountTableText(const QString &code, int count);

// Notification texts of the refuse-private-messages toggle; none for French and Turkish.
std::optional<QString> refuseNotice(const QString &language, bool on);

// ---- UI ticker ----------------------------------------------------------------
// What a tick acts on.
class TickTarget {
public:
    virtual ~TickTarget() = default;
    virtual bool isMainAreaEnabled() const = 0;
    virtual void blinkMarkedTabs() = 0; // toggles the highlight of tabs with tag 1
    virtual bool isAntiFloodVisible() const = 0;
    virtual QString antiFloodHint() const = 0;
    virtual void hideAntiFlood() = 0;
    // Pictures still to fetch or to put in the list. Without any, the tick leaves the
    // list alone: opening and closing its batch repaints the whole list.
    virtual bool hasPictureWork() const { return true; }
    // Anything for the next ticks to do (tabs to blink, a mark to take down, pictures).
    // Without any, the ticker sleeps until woken: a quiet room costs no wake-ups.
    virtual bool hasTickWork() const { return true; }
    virtual void beginListUpdates() = 0;
    virtual void processPictureQueue() = 0;
    virtual void endListUpdates() = 0;
};
void runTick(TickTarget &target);

// Runs a tick every 580 ms on the thread that owns it (the GUI thread), so a tick
// never runs beside other window code and never waits for it. After a tick that
// leaves nothing to do it sleeps; `wake` (new work) starts the ticks again.
class UiTicker : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 580;

    explicit UiTicker(TickTarget &target, QObject *parent = nullptr);
    void start();
    void stop();
    void wake();
    bool isRunning() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    qint64 ticks() const { return m_ticks; }
    void tickNow();

signals:
    void ticked();

private:
    TickTarget &m_target;
    QTimer m_timer;
    bool m_started = false;
    qint64 m_ticks = 0;
};

} // namespace tarnelo::room
