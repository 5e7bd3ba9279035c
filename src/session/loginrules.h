#pragma once
// The login window's rules without the window: name checks, the name whitelist,
// rank layouts, icon stepping and the texts the window shows.

#include <QString>
#include <optional>

#include "pagefailure.h"

namespace tarnelo::login {

inline constexpr int kIconCount = 45;
inline constexpr int kWindowWidth = 358;
inline constexpr int kGridWindowHeight = 368; // height while the icon grid shows

enum class Rank { Guest = 0, Member = 1, Registered = 2 };

struct RankLayout {
    int windowHeight;
    bool roomPassword; // room password box shown
    int roomPasswordTop;
    bool namePassword; // name password box shown
    int namePasswordTop;
    bool buyNickname;
    int errorPanelHeight;
    int gridTop;
    int gridHeight;
};
const RankLayout &layoutFor(Rank rank);

// Rank code kept with a remembered account: "1" guest, "2" member, "3" registered.
QString rankCode(Rank rank);
std::optional<Rank> rankFromCode(const QString &code);

struct Message {
    QString title;
    QString detail;
};

// Trims both ends and folds runs of spaces the way the login button does.
QString normaliseName(const QString &name);

// The two refusals of the login button, in the given language ("1" Arabic, "2"
// English; other codes give empty texts). Empty optional: the name may log in.
std::optional<Message> checkName(const QString &boxText, const QString &lang);

// Every UTF-16 unit outside the allowed set becomes "?"; the nine two-unit symbols
// stay whole where both units stand together.
QString filterName(const QString &name);
bool isAllowedUnit(char16_t unit);
int allowedUnitCount(); // size of the single-unit set

int nextIcon(int index);
int previousIcon(int index);

// Texts of the window, by language code; empty for codes other than "1" and "2".
QString pick(const QString &lang, const QString &arabic, const QString &english);
Message serverClosed(const QString &lang);
// The room that did not answer, and where it was looked for.
struct RoomEndpoint {
    QString room;
    QString host;
    QString port;
};
Message connectFailed(const QString &lang, const RoomEndpoint &where);
Message newVersion(const QString &lang);
// One of the two pages a login loads failed: which page, from where, and why.
enum class LoginPage { Settings, Users };
Message pageFailed(const QString &lang, LoginPage page, const PageFailure &failure);
QString accountChangedText(const QString &lang);
QString accountSavedText(const QString &lang);
QString accountDeletedText(const QString &lang);

} // namespace tarnelo::login
