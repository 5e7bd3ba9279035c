#pragma once
// The web pages of the room's records: the login history ("getlogs.php") and the
// administration report ("getAlogs.php"), a hundred entries a page; the profile pages
// ("get-setting-color.php", counting a visit, and "get-setting-colorNo.php"); and the
// profile picture upload "/PCUPC/up.php", whose pictures are served from
// "/PCUPC/pics/".
#include <QString>
#include <functional>

namespace tarnelo::service {

class LogBook;
class RoomServer;
class Store;
class WebServer;

inline constexpr int kLogPageSize = 100;

// The page texts (the body text the client reads).
QString historyPageText(const LogBook &log, int room, int in, qint64 nowSecs);
QString reportPageText(const LogBook &log, int room, int in);
// The entry offset of a request "&in=…": the first page asks from 1, every later one
// from the number of entries before it.
int pageOffset(int in);

void registerAdminPages(WebServer &web, const QString &base, LogBook &log, Store &store,
                        std::function<RoomServer *(int)> room);

} // namespace tarnelo::service
