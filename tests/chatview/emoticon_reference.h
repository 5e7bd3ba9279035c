#pragma once
// The emoticon substitution written the plain way: one replace-all pass per
// code, group by group. Kept as the yardstick for the one-pass version.

#include "room/emoticons.h"

namespace tarnelo::chat::reference {

QString ChkSml(const QString &text, const EmoticonSettings &settings, const ChatPaths &paths);
QString SmlAll(const QString &text, const ChatPaths &paths);

} // namespace tarnelo::chat::reference
