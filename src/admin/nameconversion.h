#pragma once
// The character conversion of nicknames in profile page addresses: the web server
// names a profile by a code for each of a fixed list of characters and short
// sequences. Applied after the percent encoding of the name.

#include <QString>

namespace tarnelo::admin {

// `MySqlUtfToCh`: "<" and ">" become entities, then every listed key is replaced by
// its "*-A" + three digits + "-*" code, one key after the other, comparing by simple
// upper-case mapping; last, the apostrophe becomes "%27". Keeps no state.
QString MySqlUtfToCh(const QString &text);

// The number of listed keys.
int nameCodeCount();

} // namespace tarnelo::admin
