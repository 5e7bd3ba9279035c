#pragma once
// What the administration and vote handlers need besides the room context: the
// administration panel's log pages, the notification window and the vote windows.

#include <QString>
#include <array>
#include <optional>

namespace tarnelo {

class AdminSurface {
public:
    virtual ~AdminSurface() = default;

    // The login history (`btnlogClick`) or the administration report (`btnALogClick`).
    virtual void reloadLog() = 0;
    virtual void reloadReport() = 0;

    // The notification window; nothing keeps the text it showed last.
    virtual void showNotification(const std::optional<QString> &text) = 0;
};

class VoteSurface {
public:
    virtual ~VoteSurface() = default;

    // `FormCloneVote`: one more answer window.
    virtual void showVote(const QString &question, const std::array<QString, 3> &options, const QString &asker) = 0;
    // `FormCloneGotEnd`: one more result window, apart from the own running vote.
    virtual void showVoteResult(const QString &question, const std::array<QString, 3> &options, const QString &asker,
                                const std::array<int, 3> &counts) = 0;
    // The own vote creation window: true while it is open with a sent vote.
    virtual bool ownVoteOpen() const = 0;
    // Counts one answer of the own vote ("1" … "3"; anything else only redraws).
    virtual void countAnswer(const QString &choice) = 0;
};

} // namespace tarnelo
