/*
 * FakeMic answers every MicSurface query from a public field the test sets beforehand, and every
 * command writes into a field or list the test reads afterwards. The handlers under test see only
 * this surface. The three audio commands and addPublic append to lists, so both their order and
 * their count can be compared. Because the model is a real UserListModel, row lookups and sorting
 * run as they would in the room.
 */
#pragma once
// A recording room for the microphone handlers: the user list, the talk controls and
// the voice direction as plain values.

#include "dispatch/micsurface.h"
#include "room/userlistmodel.h"

#include <QStringList>

namespace tarnelo::test {

struct FakeMic : MicSurface {
    room::UserListModel model;
    QString hint = QStringLiteral("0");
    QString caption = QStringLiteral("Talk");
    bool talkEnabled = true;
    QString label = QStringLiteral("Mic free.");
    bool turnLabel = false, levelBar = false;
    int timerStarts = 0;
    // Stays -1 unless setTurnTime runs, so a test can tell "no turn set" apart from an open time
    // of 0.
    int turn = -1;
    QString mu3 = QStringLiteral("0");
    bool muted = false, muteEnabled = false;
    bool sendSelected = false;
    // Gets one entry per audio call, in call order; an empty list means no audio call was made at
    // all.
    QStringList audio; // "send", "speaker", "receiveIfIdle"
    QStringList publicHtml;

    room::UserListModel &users() override { return model; }
    QString talkHint() const override { return hint; }
    void setTalkHint(const QString &h) override { hint = h; }
    void setTalkCaption(const QString &c) override { caption = c; }
    void setTalkEnabled(bool e) override { talkEnabled = e; }
    QString speakerLabel() const override { return label; }
    void setSpeakerLabel(const QString &t) override { label = t; }
    // The comma operator sets both flags in one statement: the turn label and the level bar.
    void showTurnTime(bool l, bool b) override { turnLabel = l, levelBar = b; }
    void startMicTimer() override { ++timerStarts; }
    void setTurnTime(int s) override { turn = s; }
    QString micBan() const override { return mu3; }
    bool isSpeakerMuted() const override { return muted; }
    // Unmuting also enables the mute button, and the speaker-mute test checks both.
    void releaseSpeakerMute() override { muted = false, muteEnabled = true; }
    bool isSendSelected() const override { return sendSelected; }
    void audioSend() override { audio << QStringLiteral("send"); }
    void audioSpeakerMode() override { audio << QStringLiteral("speaker"); }
    void audioReceiveIfIdle() override { audio << QStringLiteral("receiveIfIdle"); }
    void addPublic(const QString &html) override { publicHtml << html; }
};

} // namespace tarnelo::test
