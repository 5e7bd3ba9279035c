#pragma once
// What a scripted user does next and when, apart from its socket, so that the pace of
// a room full of them can be checked without waiting for it.
#include <QByteArray>
#include <QRandomGenerator>

namespace tarnelo::service {

enum class ScriptedAction { Chat, Status, Avatar, Leave };

struct ScriptedStep {
    int delayMs = 0; // from the previous step (or from entering the room)
    ScriptedAction action = ScriptedAction::Chat;
};

class ScriptedPlan {
public:
    // `chatPerMinute`: this user's own public messages a minute; its status and
    // avatar changes keep a fixed share of its actions. 0: it does nothing on its own.
    // `rejoin`: it leaves now and then and comes back a little later.
    explicit ScriptedPlan(double chatPerMinute, bool rejoin = true);

    bool active() const { return m_actionsPerMs > 0; }
    ScriptedStep next(QRandomGenerator &random) const;
    // How long it stays away after leaving.
    int awayMs(QRandomGenerator &random) const;
    // The typing notice goes out this long before a message that follows `gapMs` of quiet.
    static int typingLeadMs(int gapMs);

    // A speaking user asks for the microphone again after a pause spread around `meanMs`.
    static int speakGapMs(QRandomGenerator &random, int meanMs);
    // What it says: `ms` of a voice-like sound (syllables of a hummed vowel whose pitch
    // and colour move), 8 kHz 16-bit mono as the voice port carries it.
    static QByteArray speech(int ms, quint32 seed);

    // Shares of the actions other than leaving.
    static constexpr double kChatShare = 0.7;
    static constexpr double kStatusShare = 0.22; // the rest are avatar changes
    // Leaving does not follow the chat rate: a fast talker still stays a while.
    static constexpr double kMeanStayMs = 6 * 60 * 1000.0;
    static constexpr int kMinAwayMs = 15000;
    static constexpr int kMaxAwayMs = 60000;

private:
    double m_actionsPerMs = 0;
    double m_leavesPerMs = 0;
};

} // namespace tarnelo::service
