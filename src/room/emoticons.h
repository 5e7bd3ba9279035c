#pragma once
// Emoticon codes in chat text: ":n." for picture n (1 … 338) and the text codes
// of group 1, replaced by picture tags of our emoticon folder.

#include <QString>
#include <array>
#include <utility>
#include <vector>

#include "chatformat.h"

namespace tarnelo::chat {

inline constexpr int kEmoticonCount = 338;

// The five groups: first and last picture number.
inline constexpr std::array<std::pair<int, int>, 5> kEmoticonGroups{
    {{1, 35}, {36, 80}, {81, 116}, {117, 148}, {149, 338}}};

// Group 1's text codes in the order they are applied: a longer code comes before
// its prefix so that `:))` is not taken for `:)` followed by ")".
struct TextCode {
    QString code;
    int picture;
};
const std::vector<TextCode> &groupOneTextCodes();

// Which groups are on: room settings 31 … 35 ("1" = on) and 36 (emoticons
// disabled unless exactly "0").
struct EmoticonSettings {
    std::array<bool, 5> groups{};
    bool disabled = true;

    static EmoticonSettings fromRoomSettings(const QString &disabled36, const std::array<QString, 5> &groups31to35);
    static EmoticonSettings allOn();
};

// `<img border="0" align="middle" src="…/Smily/n.gif">`
QString emoticonTag(int number, const ChatPaths &paths);

// Replaces the codes of the active groups, ignoring letter case. The result is
// the same as applying, group by group, each numeric code in ascending order and
// then the text codes, each as a replace-all pass; it is done in one pass because
// no two codes can overlap except at the same starting character.
QString ChkSml(const QString &text, const EmoticonSettings &settings, const ChatPaths &paths);

// Replaces the numeric codes of all 338 pictures, whatever the room's settings,
// and no text codes (the room's welcome text).
QString SmlAll(const QString &text, const ChatPaths &paths);

} // namespace tarnelo::chat
