/*
 * Builds user record lines in the field order the service uses, and a fake room entry surface that
 * stores each call it gets so tests can check it. recordFields places values between numbered
 * markers. commonValues fixes the 22 fields that join and page records share, and joinLine and
 * pageLine each append their own trailing fields. FakePresence keeps each override's arguments in
 * plain fields or ordered string lists. PresenceContext reads its rank from the surface's own
 * state, which only setOwnState fills.
 */
#pragma once
// A recording room for the presence handlers and the room entry, and user records
// built the way the service writes them.

#include "dispatch/roomentry.h"
#include "room/userlistmodel.h"
#include "session/wire.h"

#include "../login/fakes.h"

#include <QStringList>

namespace tarnelo::test {

// A user record line: field n of `values` goes between markers n and n + 1; missing
// values are empty.
inline QString recordFields(const QStringList &values)
{
    // For {"a","b"} the loop yields sf(0)+"a"+sf(1)+"b", and the closing marker makes it
    // sf(0)+"a"+sf(1)+"b"+sf(2); an empty list gives just sf(0).
    QString out;
    for (int i = 0; i < values.size(); ++i)
        out += wire::sf(i) + values[i];
    // The closing marker's index equals the value count, so a record of n values always carries n
    // + 1 markers.
    return out + wire::sf(int(values.size()));
}

// Defaults describe an ordinary guest with no marks or mutes; tests change only the fields they
// check.
struct RecordSpec {
    QString name = QStringLiteral("Omar");
    QString address = QStringLiteral("10.0.0.1");
    QString badge = QStringLiteral("0");
    QString rank = QStringLiteral("0");
    QString privileges = QStringLiteral("000000000000000");
    QString mic = QStringLiteral("0");
    QString muteTx = QStringLiteral("0"), mutePr = QStringLiteral("0"), muteAu = QStringLiteral("0"),
            muteCa = QStringLiteral("0");
    QString muteSecs = QStringLiteral("0");
    QString country = QStringLiteral("236");
    QString icon = QStringLiteral("3");
    QString status = QStringLiteral("0");
};

// Position is meaning here: name is value 0, rank value 11, privileges value 12 and country value
// 21, with the HDD, CPU, date and time values fixed because no handler test varies them.
inline QStringList commonValues(const RecordSpec &r)
{
    return {r.name,
            r.address,
            QStringLiteral("HDD"),
            QStringLiteral("CPU"),
            QStringLiteral("12/12/2026"),
            QStringLiteral("16:00:00"),
            r.icon,
            QString(),
            QString(),
            r.status,
            r.badge,
            r.rank,
            r.privileges,
            r.mic,
            QStringLiteral("0"),
            QStringLiteral("0"),
            r.muteTx,
            r.mutePr,
            r.muteAu,
            r.muteCa,
            r.muteSecs,
            r.country};
}

// A join record is the join prefix, the separator, then the 22 common values plus two
// placeholders, the device and the room as value 25, so 27 markers in all.
inline QString joinLine(const RecordSpec &r, const QString &room, const QString &device = QStringLiteral("PC"))
{
    QStringList v = commonValues(r);
    v << QStringLiteral("x") << QStringLiteral("y") << device << room;
    return QStringLiteral("**MeMo()**") + wire::kSeparator + recordFields(v);
}

// A page record has no prefix and ends with the two language names, the seconds value and the
// device, 26 values in all.
inline QString pageLine(const RecordSpec &r, const QString &seconds = QStringLiteral("0"),
                        const QString &device = QStringLiteral("PC"))
{
    QStringList v = commonValues(r);
    v << QStringLiteral("عربي") << QStringLiteral("English") << seconds << device;
    return recordFields(v);
}

struct FakePresence : RoomEntrySurface {
    room::UserListModel model;
    // batches counts every beginListUpdates; openBatches goes back to zero only when each begin
    // was matched by an end, so a nonzero value shows an unclosed batch.
    int batches = 0, openBatches = 0;
    QStringList publicHtml;
    QStringList privateCalls;
    QStringList calls; // window actions of the entry, in order
    bool silent = false;
    int ownAvatar = -1, ownStatus = -1;
    OwnState own;
    // Flags kept in the order showBanMarks takes them: t, p, m, c.
    bool marks[4] = {false, false, false, false};
    bool muteShown = false, readOnly = false, talkEnabled = true, camEnabled = true;
    bool privateTab = false;
    QString welcome, userName, count, roomName, speaker;
    int turn = -1;
    bool turnLabel = true, turnBar = true, passwordChange = true, shown = false, speakerMuted = false;

    room::UserListModel &users() override { return model; }
    void beginListUpdates() override
    {
        ++batches;
        ++openBatches;
    }
    void endListUpdates() override { --openBatches; }
    QString joinPicture() const override { return QStringLiteral("file:///a/ua/in.png"); }
    QString leavePicture() const override { return QStringLiteral("file:///a/ua/out.png"); }
    void addPublic(const QString &html) override { publicHtml << html; }
    void privateJoined(const QString &n, const QString &) override { privateCalls << QStringLiteral("in:") + n; }
    void privateLeft(const QString &n, const QString &) override { privateCalls << QStringLiteral("out:") + n; }
    void privateTabAvatar(const QString &n, int a) override
    {
        privateCalls << QStringLiteral("tab:%1:%2").arg(n).arg(a);
    }
    bool noSoundAlerts() const override { return silent; }
    void ownAvatarChanged(int a) override { ownAvatar = a; }
    void ownStatusChanged(int s) override { ownStatus = s; }

    void processEvents() override {}
    void holdLines() override { calls << QStringLiteral("hold"); }
    void releaseLines() override { calls << QStringLiteral("release"); }
    void resetPictureDownloads() override { calls << QStringLiteral("WbDown"); }
    void setOwnState(const OwnState &s) override { own = s; }
    void showBanMarks(bool t, bool p, bool m, bool c) override
    {
        marks[0] = t, marks[1] = p, marks[2] = m, marks[3] = c;
        // muteShown is set when any flag is true and is never cleared here, so it records whether
        // any mark was ever shown.
        if (t || p || m || c)
            muteShown = true;
    }
    void setMuteSeconds(const QString &) override {}
    bool privateTabShown() const override { return privateTab; }
    void setComposerReadOnly() override { readOnly = true; }
    void disableTalk() override { talkEnabled = false; }
    void disableCam() override { camEnabled = false; }
    QString SmlAll(const QString &text) const override { return text; }
    void setWelcome(const QString &s) override { welcome = s; }
    void shareAvatars() override {}
    void setStatusBar(const QString &u, const QString &c, const QString &r) override
    {
        userName = u, count = c, roomName = r;
    }
    void startKeepAlive() override { calls << QStringLiteral("keepAlive"); }
    void hideLogin() override { calls << QStringLiteral("hideLogin"); }
    void hideReconnectPanel() override {}
    void setMainAreaEnabled(bool) override {}
    void lv1Click() override {}
    void setPasswordChangeEnabled(bool e) override { passwordChange = e; }
    void ChangeSetting(int) override {}
    void setTurnTime(int s) override { turn = s; }
    void audioReceive() override { calls << QStringLiteral("receive"); }
    void audioReceiveOff() override { calls << QStringLiteral("receiveOff"); }
    void showTurnTime(bool l, bool b) override { turnLabel = l, turnBar = b; }
    void startMicTimer() override {}
    void setSpeakerLabel(const QString &t) override { speaker = t; }
    bool isSpeakerMuted() const override { return speakerMuted; }
    void showRoom() override { shown = true; }
};

// The context's own rank is the room window's, which the entry sets.
struct PresenceContext : RecordingContext {
    FakePresence *surface = nullptr;
    // Without a surface the rank is empty; with one, it stays empty until the entry calls
    // setOwnState.
    QString ownRank() const override { return surface ? surface->own.rank : QString(); }
};

} // namespace tarnelo::test
