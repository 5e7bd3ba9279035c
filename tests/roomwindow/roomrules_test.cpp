// The room window's rules: which buttons the room's settings allow, the status and
// release lines, the audio device lists, status bar texts and the ticker.

#include "room/roomrules.h"
#include "room/roomsettings.h"
#include "session/settingsstore.h"
#include "testenv.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::room;

namespace {

// Stores each (line, value) pair in the order given, reading the value as UTF-8, so one call sets
// several settings lines for a case.
void fill(SettingsStore &store, std::initializer_list<std::pair<int, const char *>> values)
{
    for (const auto &[line, value] : values)
        store.store(line, QString::fromUtf8(value));
}

// kWhoTalks sets who may talk: 0 lets every rank, 1 needs rank 1 or more, 2 needs rank 2 or more,
// and 3 lets nobody, not even rank 9. An empty or unknown policy such as 4 yields no value, which
// leaves talkEnabled unset rather than false. Every case passes microphone state "0" and no ban,
// so only policy and rank change.
TEST(VoiceRule, WhoCanTalkByRank)
{
    struct Case {
        const char *policy;
        const char *rank;
        std::optional<bool> enabled;
    };
    const Case cases[] = {
        {"0", "0", true},  {"0", "9", true},        {"1", "0", false},        {"1", "1", true}, {"1", "2", true},
        {"2", "0", false}, {"2", "1", false},       {"2", "2", true},         {"2", "6", true}, {"3", "0", false},
        {"3", "9", false}, {"", "2", std::nullopt}, {"4", "2", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.policy) + "/" + c.rank);
        // A fresh store per case, so no policy from an earlier case carries over.
        SettingsStore store;
        store.store(kWhoTalks, QString::fromLatin1(c.policy));
        EXPECT_EQ(voiceRule(store, QString::fromLatin1(c.rank), QStringLiteral("0"), false).talkEnabled, c.enabled);
    }
}

// The third argument is the microphone state, "1" for a queued user and "0" when idle. releaseMic
// is set only when policy 2 takes the button from rank 1 while the state is "1"; rank 2 keeps both
// button and microphone, and an unknown policy releases nothing.
TEST(VoiceRule, TheMicrophoneGoesBackOnlyWhenThePolicyTakesTheButtonFromAQueuedUser)
{
    SettingsStore store;
    store.store(kWhoTalks, QStringLiteral("2"));
    // A member queued for the microphone: disabled and released.
    VoiceRule queued = voiceRule(store, QStringLiteral("1"), QStringLiteral("1"), false);
    EXPECT_EQ(queued.talkEnabled, false);
    EXPECT_TRUE(queued.releaseMic);
    // Idle: disabled, nothing to give back.
    EXPECT_FALSE(voiceRule(store, QStringLiteral("1"), QStringLiteral("0"), false).releaseMic);
    // An admin keeps the button and the microphone.
    EXPECT_FALSE(voiceRule(store, QStringLiteral("2"), QStringLiteral("1"), false).releaseMic);
    // Unknown policy: the button stays as it is.
    store.store(kWhoTalks, QStringLiteral("x"));
    EXPECT_FALSE(voiceRule(store, QStringLiteral("1"), QStringLiteral("1"), false).releaseMic);
}

// The last argument is the microphone ban: with it even policy 0 and rank 2 give a disabled
// button, and with state "0" there is nothing to give back.
TEST(VoiceRule, AMicrophoneBanKeepsTheButtonOffWhateverThePolicy)
{
    SettingsStore store;
    store.store(kWhoTalks, QStringLiteral("0"));
    const VoiceRule rule = voiceRule(store, QStringLiteral("2"), QStringLiteral("0"), true);
    EXPECT_EQ(rule.talkEnabled, false);
    EXPECT_FALSE(rule.releaseMic);
}

// talkSeconds reads the duration line of the own rank: 0 reads kTalkGuests (30), 1 kTalkMembers, 2
// kTalkAdmins, 3 kTalkSuperAdmins, and both 4 and 9 read kTalkMasters. The empty members line
// counts as 0 seconds, while an empty rank gives no value at all.
TEST(VoiceRule, TalkTimeIsTheDurationOfTheOwnRank)
{
    SettingsStore store;
    fill(store, {{kWhoTalks, "0"},
                 {kTalkGuests, "30"},
                 {kTalkMembers, ""},
                 {kTalkAdmins, "120"},
                 {kTalkSuperAdmins, "300"},
                 {kTalkMasters, "9999"}});
    const struct {
        const char *rank;
        std::optional<int> seconds;
    } cases[] = {{"0", 30}, {"1", 0}, {"2", 120}, {"3", 300}, {"4", 9999}, {"9", 9999}, {"", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rank);
        EXPECT_EQ(voiceRule(store, QString::fromLatin1(c.rank), QStringLiteral("0"), false).talkSeconds, c.seconds);
    }
}

// Like the voice rule but read from kWhoPublishes with camEnabled a plain bool: an empty policy
// turns the camera off instead of leaving it unset, and a ban overrides policy 0.
TEST(WebcamRule, WhoCanPublishByRank)
{
    struct Case {
        const char *policy;
        const char *rank;
        bool banned;
        bool enabled;
    };
    const Case cases[] = {
        {"0", "0", false, true}, {"1", "0", false, false}, {"1", "1", false, true}, {"2", "1", false, false},
        {"2", "2", false, true}, {"3", "9", false, false}, {"", "9", false, false}, {"0", "9", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.policy) + "/" + c.rank);
        SettingsStore store;
        store.store(kWhoPublishes, QString::fromLatin1(c.policy));
        EXPECT_EQ(webcamRule(store, QString::fromLatin1(c.rank), c.banned).camEnabled, c.enabled);
    }
}

// ownRow decides first: the own row is NotOffered whatever the policy. Otherwise 0 opens for any
// rank, 1 opens from rank 1 up, 2 answers AdminsOnly below rank 2, and 3 is Disabled. An empty
// policy, an empty rank and rank "12" all give Disabled, although rank "9" opens under policy 1.
TEST(PrivateChatRule, WhoMayOpenAConversationFromTheList)
{
    using V = PrivateChatVerdict;
    struct Case {
        bool ownRow;
        const char *policy;
        const char *rank;
        V verdict;
    };
    const Case cases[] = {
        {false, "0", "0", V::Open},      {false, "1", "0", V::Disabled},   {false, "1", "1", V::Open},
        {false, "1", "9", V::Open},      {false, "2", "1", V::AdminsOnly}, {false, "2", "0", V::AdminsOnly},
        {false, "2", "2", V::Open},      {false, "3", "0", V::Disabled},   {false, "3", "9", V::Disabled},
        {false, "", "9", V::Disabled},   {false, "1", "", V::Disabled},    {false, "1", "12", V::Disabled},
        {true, "0", "9", V::NotOffered}, {true, "3", "0", V::NotOffered},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.ownRow ? "own " : "") + c.policy + "/" + c.rank);
        SettingsStore store;
        store.store(kWhoPrivate, QString::fromLatin1(c.policy));
        EXPECT_EQ(privateChatVerdict(c.ownRow, store, QString::fromLatin1(c.rank)), c.verdict);
    }
}

// Only languages 1 and 2 have texts; in each, AdminsOnly and Disabled share caption and heading
// and differ only in the body. Languages 3 and 4 get three empty strings.
TEST(PrivateChatRule, RefusalTextsByLanguage)
{
    struct Case {
        PrivateChatVerdict verdict;
        const char *language;
        const char *caption;
        const char *heading;
        const char *body;
    };
    const Case cases[] = {
        {PrivateChatVerdict::AdminsOnly, "1", "Tarnelo", "لايمكنك كتابة محادثة خاصة",
         "المحادثات الخاصة متاحة للمشرفين فقط"},
        {PrivateChatVerdict::Disabled, "1", "Tarnelo", "لايمكنك كتابة محادثة خاصة",
         "الرسائل الخاصة معطلة في هذه الغرفة"},
        {PrivateChatVerdict::AdminsOnly, "2", "Tarnelo", "You can t start private conversation",
         "Private Messages Only allowed for Administrators"},
        {PrivateChatVerdict::Disabled, "2", "Tarnelo", "You can t start private conversation",
         "Private messages are disabled in this room"},
        {PrivateChatVerdict::Disabled, "3", "", "", ""},
        {PrivateChatVerdict::AdminsOnly, "4", "", "", ""},
    };
    for (const Case &c : cases) {
        const AlertTexts texts = privateChatRefusal(c.verdict, QString::fromLatin1(c.language));
        // The expected texts are UTF-8 literals, hence fromUtf8 where the other tests use
        // fromLatin1 for plain ASCII.
        EXPECT_EQ(texts.caption, QString::fromUtf8(c.caption)) << c.language;
        EXPECT_EQ(texts.heading, QString::fromUtf8(c.heading)) << c.language;
        EXPECT_EQ(texts.body, QString::fromUtf8(c.body)) << c.language;
    }
}

// kEmoticonsOff "1" disables the button whatever the groups; "0" enables it unless all five group
// lines are exactly "0". picture follows the switch alone: 1 for "0", 42 for "1", none when the
// switch is empty. With an empty switch, all groups "0" still give disabled, but one group on
// leaves enabled unset too.
TEST(EmoticonRule, DisabledSwitchAndGroups)
{
    struct Case {
        const char *off;
        const char *groups[5];
        std::optional<bool> enabled;
        std::optional<int> picture;
    };
    const Case cases[] = {
        {"0", {"1", "1", "1", "1", "1"}, true, 1},
        {"0", {"1", "0", "0", "0", "0"}, true, 1},
        {"1", {"1", "1", "1", "1", "1"}, false, 42},
        // Every group off: disabled although emoticons are not switched off as a whole.
        {"0", {"0", "0", "0", "0", "0"}, false, 1},
        {"", {"0", "0", "0", "0", "0"}, false, std::nullopt},
        {"", {"1", "", "", "", ""}, std::nullopt, std::nullopt},
        // Empty groups are not "0": the button keeps its state.
        {"0", {"", "", "", "", ""}, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.off);
        SettingsStore store;
        store.store(kEmoticonsOff, QString::fromLatin1(c.off));
        // The five group lines are consecutive from kEmoticonGroup1.
        for (int g = 0; g < 5; ++g)
            store.store(kEmoticonGroup1 + g, QString::fromLatin1(c.groups[g]));
        const EmoticonRule rule = emoticonRule(store);
        EXPECT_EQ(rule.enabled, c.enabled);
        EXPECT_EQ(rule.picture, c.picture);
    }
}

// The name follows the *Sfile*0 marker, the room *Sfile*1, and for statusLine the state number
// *Sfile*2 before a closing *Sfile*3. The marker digit runs into the value: room 7 gives *Sfile*17
// and state 2 gives *Sfile*22. The release line ends right after *Sfile*2 with nothing appended.
TEST(OutboundLines, StatusAndRelease)
{
    const QString names[] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                             QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    for (int state = 0; state < 6; ++state)
        EXPECT_EQ(statusLine(state, QStringLiteral("علي"), QStringLiteral("7")),
                  QStringLiteral("**Change(State)**<Mv(@)Mv>*Sfile*0علي*Sfile*17*Sfile*2") + names[state] +
                      QStringLiteral("*Sfile*3"));
    EXPECT_EQ(releaseMicLine(QStringLiteral("Ali"), QStringLiteral("7")),
              QStringLiteral("**Ma(0)**<Mv(@)Mv>*Sfile*0Ali*Sfile*17*Sfile*2"));
}

// The default device, named in the interface language, comes first and the system's devices follow
// in their given order; with no playback devices the list is the default entry alone.
TEST(DeviceLists, DefaultEntryFirstInTheInterfaceLanguage)
{
    const struct {
        const char *lang;
        QString recording, playback;
    } cases[] = {
        {"1", QStringLiteral("جهاز التسجيل الافتراضي"), QStringLiteral("جهاز القراءة الافتراضي")},
        {"2", QStringLiteral("Default recording device"), QStringLiteral("Default reading device")},
        {"3", QStringLiteral("Dispositif d'enregistrement par défaut"),
         QStringLiteral("Dispositif de lecture par défaut")},
        {"4", QStringLiteral("Varsayılan kayıt cihazı"), QStringLiteral("Varsayılan okuma cihazı")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang);
        const DeviceList in = deviceList(DeviceDirection::Recording, QString::fromLatin1(c.lang),
                                         {QStringLiteral("Mic A")}, QStringLiteral("0"));
        EXPECT_EQ(in.entries, QStringList({c.recording, QStringLiteral("Mic A")}));
        const DeviceList out =
            deviceList(DeviceDirection::Playback, QString::fromLatin1(c.lang), {}, QStringLiteral("0"));
        EXPECT_EQ(out.entries, QStringList({c.playback}));
    }
}

// With no recording device the list becomes the language's no-microphone text alone: available is
// false, devices is empty and the button shows that text, whatever index was remembered. One
// device brings the default entry back in front of it, and playback with no devices stays
// available.
TEST(DeviceLists, NoMicrophoneOffersNoDefaultRecordingDevice)
{
    const struct {
        const char *lang;
        QString none, defaultRecording;
    } cases[] = {
        {"1", QStringLiteral("لم يُعثر على ميكروفون"), QStringLiteral("جهاز التسجيل الافتراضي")},
        {"2", QStringLiteral("No microphone found"), QStringLiteral("Default recording device")},
        {"3", QStringLiteral("Aucun microphone trouvé"), QStringLiteral("Dispositif d'enregistrement par défaut")},
        {"4", QStringLiteral("Mikrofon bulunamadı"), QStringLiteral("Varsayılan kayıt cihazı")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang);
        const QString lang = QString::fromLatin1(c.lang);
        EXPECT_EQ(noMicrophoneText(lang), c.none);
        // Whatever was remembered from a machine that had microphones.
        for (const char *remembered : {"0", "2"}) {
            const DeviceList in = deviceList(DeviceDirection::Recording, lang, {}, QString::fromLatin1(remembered));
            EXPECT_FALSE(in.available);
            EXPECT_EQ(in.entries, QStringList({c.none}));
            EXPECT_FALSE(in.entries.contains(c.defaultRecording));
            EXPECT_TRUE(in.devices.isEmpty());
            EXPECT_EQ(in.buttonText(), c.none);
        }
        // One microphone is enough for the usual list.
        const DeviceList one = deviceList(DeviceDirection::Recording, lang, {QStringLiteral("Mic A")}, {});
        EXPECT_TRUE(one.available);
        EXPECT_EQ(one.entries, QStringList({c.defaultRecording, QStringLiteral("Mic A")}));
        EXPECT_EQ(one.devices, QStringList({QStringLiteral("Mic A")}));
        // Speakers are another matter: their list keeps its default entry.
        EXPECT_TRUE(deviceList(DeviceDirection::Playback, lang, {}, {}).available);
    }
}

// entries holds the default plus all twelve devices, but menuEntries stops at ten: the default and
// Device 1 to 9. selected counts the default as 0, so remembered "3" is Device 3, and
// deviceNumberFor subtracts one to give the device's own number, -1 for the default. Valid
// remembered values run 0 to 12 here; "13", a negative, a non-number or empty fall back to 0.
TEST(DeviceLists, TwelveDevicesShowTenMenuEntriesAndTheRememberedOneIsChosen)
{
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("Device %1").arg(i);
    const DeviceList list = deviceList(DeviceDirection::Recording, QStringLiteral("2"), names, QStringLiteral("3"));
    EXPECT_EQ(list.entries.size(), 13);
    const QStringList menu = list.menuEntries();
    ASSERT_EQ(menu.size(), 10);
    EXPECT_EQ(menu.first(), QStringLiteral("Default recording device"));
    EXPECT_EQ(menu.last(), QStringLiteral("Device 9"));
    EXPECT_EQ(list.selected, 3);
    EXPECT_EQ(list.buttonText(), QStringLiteral("Device 3"));
    EXPECT_EQ(DeviceList::deviceNumberFor(0), -1);
    EXPECT_EQ(DeviceList::deviceNumberFor(3), 2);
    // An index the system no longer has, or no number at all, falls back to the default.
    for (const char *remembered : {"13", "-1", "x", ""})
        EXPECT_EQ(deviceList(DeviceDirection::Recording, QStringLiteral("2"), names, QString::fromLatin1(remembered))
                      .selected,
                  0);
    EXPECT_EQ(deviceList(DeviceDirection::Recording, QStringLiteral("2"), names, QStringLiteral("12")).selected, 12);
}

// roomNameText takes the first name for language 1 and the second for language 3, and
// roomNameTableText takes the second for language 2. refuseNotice has one text for true and
// another for false, and nothing at all for language 3.
TEST(StatusBarTexts, ByLanguage)
{
    EXPECT_EQ(userNameText(QStringLiteral("1"), QStringLiteral("Ali")), QStringLiteral("اسم المستخدم : Ali"));
    EXPECT_EQ(userNameText(QStringLiteral("3"), QStringLiteral("Ali")), QStringLiteral("Nom d'utilisateur : Ali"));
    EXPECT_EQ(roomCountText(QStringLiteral("2"), 12), QStringLiteral("Room Count : 12"));
    EXPECT_EQ(roomCountText(QStringLiteral("4"), 3), QStringLiteral("Oda Sayısı : 3"));
    EXPECT_EQ(roomNameText(QStringLiteral("1"), QStringLiteral("غرفة"), QStringLiteral("Room")),
              QStringLiteral("اسم الغرفة : غرفة"));
    EXPECT_EQ(roomNameText(QStringLiteral("3"), QStringLiteral("غرفة"), QStringLiteral("Room")),
              QStringLiteral("Nom de la salle : Room"));
    EXPECT_EQ(roomNameTableText(QStringLiteral("2"), QStringLiteral("غرفة"), QStringLiteral("Room")),
              QStringLiteral("Room Name : Room"));
    EXPECT_EQ(refuseNotice(QStringLiteral("2"), true), QStringLiteral("Private Messages rejected"));
    EXPECT_EQ(refuseNotice(QStringLiteral("1"), false), QStringLiteral("استقبال الرسائل الخاصة"));
    EXPECT_FALSE(refuseNotice(QStringLiteral("3"), true));
}

// Records each action runTick takes, in order, and answers its questions from plain fields;
// hideAntiFlood also clears antiFlood, so the panel reads as hidden afterwards.
struct RecordingTarget : TickTarget {
    bool mainEnabled = true;
    bool antiFlood = true;
    QString hint;
    bool pictureWork = true;
    QStringList calls;

    bool hasPictureWork() const override { return pictureWork; }
    bool isMainAreaEnabled() const override { return mainEnabled; }
    void blinkMarkedTabs() override { calls << QStringLiteral("blink"); }
    bool isAntiFloodVisible() const override { return antiFlood; }
    QString antiFloodHint() const override { return hint; }
    void hideAntiFlood() override
    {
        antiFlood = false;
        calls << QStringLiteral("hideFlood");
    }
    void beginListUpdates() override { calls << QStringLiteral("begin"); }
    void processPictureQueue() override { calls << QStringLiteral("pictures"); }
    void endListUpdates() override { calls << QStringLiteral("end"); }
};

// runTick blinks marked tabs, hides the anti-flood panel when it shows no hint, then runs the
// picture queue between begin and end of list updates. A disabled main area skips the blink and
// the anti-flood step; no picture work skips the whole list batch.
TEST(Tick, WhatOneTickDoes)
{
    RecordingTarget target;
    runTick(target);
    EXPECT_EQ(target.calls, QStringList({"blink", "hideFlood", "begin", "pictures", "end"}));

    // While paused the anti-flood panel carries a hint and stays.
    RecordingTarget paused;
    paused.hint = QStringLiteral("Passe");
    runTick(paused);
    EXPECT_EQ(paused.calls, QStringList({"blink", "begin", "pictures", "end"}));

    // Reconnecting: only the picture queue moves.
    RecordingTarget reconnecting;
    reconnecting.mainEnabled = false;
    runTick(reconnecting);
    EXPECT_EQ(reconnecting.calls, QStringList({"begin", "pictures", "end"}));

    // No picture to fetch: the list is left alone (no batch, no repaint of it).
    RecordingTarget quiet;
    quiet.pictureWork = false;
    runTick(quiet);
    EXPECT_EQ(quiet.calls, QStringList({"blink", "hideFlood"}));
}

// Each tick calls runTick once with pictureWork true, so the count of pictures entries equals
// ticks(). After stop, an 800 ms wait, longer than one 580 ms interval, must add no tick; the
// predicate that never holds makes waitUntil wait the full time.
TEST(Tick, TheTickerRunsEvery580MsOnTheGuiThread)
{
    RecordingTarget target;
    UiTicker ticker(target);
    EXPECT_EQ(ticker.interval(), 580);
    EXPECT_FALSE(ticker.isRunning());
    ticker.start();
    ticker.start(); // a second showing does not start a second ticker
    EXPECT_TRUE(ticker.isRunning());
    QThread *tickThread = nullptr;
    // Connected after start; keeps the thread of the last tick it sees, which must be the test's
    // own thread.
    QObject::connect(&ticker, &UiTicker::ticked, [&] { tickThread = QThread::currentThread(); });
    ASSERT_TRUE(test::waitUntil([&] { return ticker.ticks() >= 2; }, 10000));
    EXPECT_EQ(tickThread, QThread::currentThread());
    EXPECT_EQ(target.calls.count(QStringLiteral("pictures")), ticker.ticks());
    ticker.stop();
    const qint64 ticks = ticker.ticks();
    test::waitUntil([] { return false; }, 800);
    EXPECT_EQ(ticker.ticks(), ticks);
}

} // namespace
