/*
 * Registers the vote shown, another user's answer and the result, each ignored unless its room
 * field names the current room. The shown vote and the result also need admin::voteReaches to
 * accept field 4 for the own rank. Fields are cut with wire::sfile.
 */
#include "adminhandlers.h"

#include "admin/votes.h"
#include "handlerkit.h"

namespace tarnelo {

namespace {

using wire::field;
using wire::sfile;

// Fields 1, 2 and 3 in order, shared by the SEND and END lines.
std::array<QString, 3> options(const QString &line)
{
    return {field(line, sfile, 1), field(line, sfile, 2), field(line, sfile, 3)};
}

} // namespace

void plugVoteHandlers(Dispatcher &d, VoteSurface &votes)
{
    d.plug(QStringLiteral("**vote(SEND)**"), [&votes](RoomContext &ctx, const QString &line) {
        if (!kit::inRoom(ctx, field(line, sfile, 6)) || !admin::voteReaches(field(line, sfile, 4), ctx.ownRank()))
            return;
        votes.showVote(field(line, sfile, 0), options(line), field(line, sfile, 5));
    });

    d.plug(QStringLiteral("**vote(USR)**"), [&votes](RoomContext &ctx, const QString &line) {
        // The answer counts only when field 1 is the own name and the own vote is still open.
        if (!kit::inRoom(ctx, field(line, sfile, 2)) || !kit::isOwnName(ctx, field(line, sfile, 1)) ||
            !votes.ownVoteOpen())
            return;
        votes.countAnswer(field(line, sfile, 0));
    });

    d.plug(QStringLiteral("**vote(END)**"), [&votes](RoomContext &ctx, const QString &line) {
        if (!kit::inRoom(ctx, field(line, sfile, 6)) || !admin::voteReaches(field(line, sfile, 4), ctx.ownRank()))
            return;
        // Fields 7 to 9 become the counts of options 1 to 3, each through kit::number.
        const std::array<int, 3> counts = {kit::number(field(line, sfile, 7)), kit::number(field(line, sfile, 8)),
                                           kit::number(field(line, sfile, 9))};
        votes.showVoteResult(field(line, sfile, 0), options(line), field(line, sfile, 5), counts);
    });
}

} // namespace tarnelo
