/*
 * Turns the room's settings slots, the own rank and a language code into plain results: which
 * buttons are allowed, the refusal and status-bar texts, the outbound status and
 * microphone-release lines, and the audio device lists. The rules read settings through
 * SettingsStore::slot using the line constants from roomsettings.h, and they share the helper
 * `is`, an exact text match. runTick applies one tick to a TickTarget. UiTicker drives it from a
 * QTimer that stops itself when the target reports no further work and restarts on wake while
 * started.
 */
#include "roomrules.h"

#include "roomsettings.h"
#include "session/settingsstore.h"
#include "session/wire.h"

namespace tarnelo::room {

namespace {

// Exact, case-sensitive match with no trimming, so " 1" or "01" never equals "1".
bool is(const QString &value, const char *text)
{
    return value == QLatin1String(text);
}

// Language codes are "1" Arabic, "3" French and "4" Turkish; "2", an empty code and every other
// value fall back to English.
QString byLanguage(const QString &code, const QString &arabic, const QString &english, const QString &french,
                   const QString &turkish)
{
    if (is(code, "1"))
        return arabic;
    if (is(code, "3"))
        return french;
    if (is(code, "4"))
        return turkish;
    return english;
}

// A rank digit from `low` to "9".
bool rankFrom(const QString &rank, char low)
{
    // Only a one-character rank qualifies: with low '2', "5" passes while "1", "10" and an empty
    // rank fail.
    return rank.size() == 1 && rank[0] >= QLatin1Char(low) && rank[0] <= u'9';
}

} // namespace

PrivateChatVerdict privateChatVerdict(bool ownRow, const SettingsStore &settings, const QString &rank)
{
    // Checked before the policy, so the own row is never offered, whatever the room allows.
    if (ownRow)
        return PrivateChatVerdict::NotOffered;
    const QString policy = settings.slot(kWhoPrivate);
    if (is(policy, "0"))
        return PrivateChatVerdict::Open;
    // Policy "1" with rank "0" is caught neither here nor below, so it falls through to Disabled
    // rather than AdminsOnly.
    if (is(policy, "1") && rankFrom(rank, '1'))
        return PrivateChatVerdict::Open;
    // Example: policy "2" with rank "1" gives AdminsOnly; with rank "3" it gives Open.
    if (is(policy, "2"))
        return rankFrom(rank, '2') ? PrivateChatVerdict::Open : PrivateChatVerdict::AdminsOnly;
    // Reached for policy "3", for an empty or unknown policy, and for the policy-"1" case above.
    return PrivateChatVerdict::Disabled;
}

AlertTexts privateChatRefusal(PrivateChatVerdict verdict, const QString &language)
{
    const bool adminsOnly = verdict == PrivateChatVerdict::AdminsOnly;
    // Only codes "1" and "2" have texts, and any verdict other than AdminsOnly gets the
    // disabled-room body.
    if (is(language, "1"))
        return {QStringLiteral("Tarnelo"), QStringLiteral("لايمكنك كتابة محادثة خاصة"),
                adminsOnly ? QStringLiteral("المحادثات الخاصة متاحة للمشرفين فقط")
                           : QStringLiteral("الرسائل الخاصة معطلة في هذه الغرفة")};
    if (is(language, "2"))
        return {QStringLiteral("Tarnelo"), QStringLiteral("You can t start private conversation"),
                adminsOnly ? QStringLiteral("Private Messages Only allowed for Administrators")
                           : QStringLiteral("Private messages are disabled in this room")};
    return {};
}

VoiceRule voiceRule(const SettingsStore &settings, const QString &rank, const QString &talkHint, bool micBanned)
{
    VoiceRule rule;
    const QString policy = settings.slot(kWhoTalks);
    // A policy outside "0" to "3" leaves talkEnabled empty, which also keeps releaseMic false
    // below.
    if (is(policy, "0"))
        rule.talkEnabled = true;
    else if (is(policy, "1"))
        rule.talkEnabled = !is(rank, "0");
    else if (is(policy, "2"))
        rule.talkEnabled = !is(rank, "0") && !is(rank, "1");
    else if (is(policy, "3"))
        rule.talkEnabled = false;
    // Whenever the room's policy takes the button away from a queued or talking user,
    // the microphone goes back at once.
    rule.releaseMic = rule.talkEnabled.has_value() && !*rule.talkEnabled && !is(talkHint, "0");
    // The ban is applied after releaseMic is worked out, so a ban alone never asks for the
    // microphone back, while a policy that disables talk does. Example: policy "1", rank "0" and
    // talkHint "2" give talkEnabled false and releaseMic true.
    if (rule.talkEnabled && *rule.talkEnabled && micBanned)
        rule.talkEnabled = false;
    // Ranks outside "0" to "9" have no duration line, so talkSeconds stays empty; a line holding
    // no positive number gives 0.
    if (const auto line = talkDurationLineFor(rank))
        rule.talkSeconds = durationSeconds(settings.slot(*line));
    return rule;
}

WebcamRule webcamRule(const SettingsStore &settings, const QString &rank, bool camBanned)
{
    const QString policy = settings.slot(kWhoPublishes);
    // Unlike voiceRule there is no unknown state here: policy "3" or any unknown value means
    // disabled.
    bool enabled = false;
    if (is(policy, "0"))
        enabled = true;
    else if (is(policy, "1"))
        enabled = !is(rank, "0");
    else if (is(policy, "2"))
        enabled = !is(rank, "0") && !is(rank, "1");
    // The cam ban overrides any policy.
    return {enabled && !camBanned};
}

EmoticonRule emoticonRule(const SettingsStore &settings)
{
    EmoticonRule rule;
    // Values other than "0" and "1" leave both enabled and picture empty.
    const QString off = settings.slot(kEmoticonsOff);
    if (is(off, "0")) {
        rule.enabled = true;
        rule.picture = 1;
    } else if (is(off, "1")) {
        rule.enabled = false;
        rule.picture = 42;
    }
    // An empty group value is not "0", so it counts as active.
    bool allGroupsOff = true;
    for (int line = kEmoticonGroup1; line < kEmoticonGroup1 + 5; ++line)
        allGroupsOff = allGroupsOff && is(settings.slot(line), "0");
    // This forces emoticons off even when kEmoticonsOff is "0", and picture then keeps its value
    // 1.
    if (allGroupsOff)
        rule.enabled = false;
    return rule;
}

QString statusLine(int state, const QString &ownName, const QString &room)
{
    // Fields go in the order name, room, state, with the state sent as its decimal number.
    return wire::LineBuilder(QStringLiteral("**Change(State)**"), wire::sfile)
        .add(ownName)
        .add(room)
        .add(QString::number(state))
        .build();
}

QString releaseMicLine(const QString &ownName, const QString &room)
{
    return wire::LineBuilder(QStringLiteral("**Ma(0)**"), wire::sfile).add(ownName).add(room).build();
}

QString defaultDeviceText(DeviceDirection direction, const QString &language)
{
    if (direction == DeviceDirection::Recording)
        return byLanguage(
            language, QStringLiteral("جهاز التسجيل الافتراضي"), QStringLiteral("Default recording device"),
            QStringLiteral("Dispositif d'enregistrement par défaut"), QStringLiteral("Varsayılan kayıt cihazı"));
    return byLanguage(language, QStringLiteral("جهاز القراءة الافتراضي"), QStringLiteral("Default reading device"),
                      QStringLiteral("Dispositif de lecture par défaut"), QStringLiteral("Varsayılan okuma cihazı"));
}

QString noMicrophoneText(const QString &language)
{
    return byLanguage(language, QStringLiteral("لم يُعثر على ميكروفون"), QStringLiteral("No microphone found"),
                      QStringLiteral("Aucun microphone trouvé"), QStringLiteral("Mikrofon bulunamadı"));
}

DeviceList deviceList(DeviceDirection direction, const QString &language, const QStringList &deviceNames,
                      const QString &rememberedIndex)
{
    DeviceList list;
    list.devices = deviceNames;
    // Only recording treats an empty device list specially; playback with no devices still lists
    // the default entry alone.
    if (direction == DeviceDirection::Recording && deviceNames.isEmpty()) {
        list.entries << noMicrophoneText(language);
        list.available = false;
        // Returns with selected at 0 and rememberedIndex ignored.
        return list;
    }
    // The default entry takes index 0, so device i of deviceNames sits at index i + 1, which
    // matches deviceNumberFor.
    list.entries << defaultDeviceText(direction, language) << deviceNames;
    bool ok = false;
    const int index = rememberedIndex.trimmed().toInt(&ok);
    // Example: two devices give three entries; a remembered " 2 " selects 2, while "3", "-1" or
    // non-numeric text falls back to 0.
    list.selected = ok && index >= 0 && index < list.entries.size() ? index : 0;
    return list;
}

QString userNameText(const QString &language, const QString &ownName)
{
    return byLanguage(language, QStringLiteral("اسم المستخدم : "), QStringLiteral("Username : "),
                      QStringLiteral("Nom d'utilisateur : "), QStringLiteral("Kullanıcı adı : ")) +
           ownName;
}

QString roomCountText(const QString &language, int count)
{
    return byLanguage(language, QStringLiteral("عدد الزوار : "), QStringLiteral("Room Count : "),
                      QStringLiteral("Nombre de salles : "), QStringLiteral("Oda Sayısı : ")) +
           QString::number(count);
}

QString roomNameText(const QString &language, const QString &arabicName, const QString &englishName)
{
    // Arabic is handled here, so the empty Arabic slot passed to byLanguage below is never chosen.
    if (is(language, "1"))
        return QStringLiteral("اسم الغرفة : ") + arabicName;
    return byLanguage(language, QString(), QStringLiteral("Room Name : "), QStringLiteral("Nom de la salle : "),
                      QStringLiteral("Oda ismi : ")) +
           englishName;
}

QString roomNameTableText(const QString &code, const QString &arabicName, const QString &englishName)
{
    // The table variants know only "1" as Arabic; every other code, French and Turkish included,
    // gets English.
    return is(code, "1") ? QStringLiteral("اسم الغرفة : ") + arabicName : QStringLiteral("Room Name : ") + englishName;
}

QString userNameTableText(const QString &code, const QString &ownName)
{
    return (is(code, "1") ? QStringLiteral("اسم المستخدم : ") : QStringLiteral("Username : ")) + ownName;
}

QString roomCountTableText(const QString &code, int count)
{
    return (is(code, "1") ? QStringLiteral("عدد الزوار : ") : QStringLiteral("Room Count : ")) + QString::number(count);
}

std::optional<QString> refuseNotice(const QString &language, bool on)
{
    if (is(language, "1"))
        return on ? QStringLiteral("رفض استقبال الرسائل الخاصة") : QStringLiteral("استقبال الرسائل الخاصة");
    if (is(language, "2"))
        return on ? QStringLiteral("Private Messages rejected") : QStringLiteral("Private Messages allowed");
    // Codes other than "1" and "2" yield no notice at all.
    return std::nullopt;
}

void runTick(TickTarget &target)
{
    // Tab blinking and the anti-flood check run only while the main area is enabled; picture work
    // runs either way.
    if (target.isMainAreaEnabled()) {
        target.blinkMarkedTabs();
        // The anti-flood mark comes down only when it is visible and its hint is empty.
        if (target.isAntiFloodVisible() && target.antiFloodHint().isEmpty())
            target.hideAntiFlood();
    }
    // Skipping here avoids the full-list repaint that opening and closing the batch would cause.
    if (!target.hasPictureWork())
        return;
    target.beginListUpdates();
    target.processPictureQueue();
    target.endListUpdates();
}

UiTicker::UiTicker(TickTarget &target, QObject *parent) : QObject(parent), m_target(target)
{
    m_timer.setInterval(kIntervalMs);
    // Coarse accuracy is enough for blinking and lets the system batch wake-ups.
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &UiTicker::tickNow);
}

void UiTicker::start()
{
    m_started = true;
    // The guard keeps a repeated start from restarting an active timer, which would push the next
    // tick back.
    if (!m_timer.isActive())
        m_timer.start();
}

void UiTicker::stop()
{
    // Clearing the flag keeps wake from restarting the timer.
    m_started = false;
    m_timer.stop();
}

void UiTicker::wake()
{
    // Does nothing after stop, before start, or while the timer already runs.
    if (m_started && !m_timer.isActive())
        m_timer.start();
}

void UiTicker::tickNow()
{
    // Counted before the tick, so a tick that throws still counts.
    ++m_ticks;
    try {
        runTick(m_target);
    } catch (...) {
        // A failing tick leaves the windows as they were; the next one tries again.
    }
    // Stops only the timer; m_started stays true, so wake can resume ticking when new work
    // arrives.
    if (!m_target.hasTickWork())
        m_timer.stop();
    // Emitted after every tick, whether it failed or stopped the timer.
    emit ticked();
}

} // namespace tarnelo::room
