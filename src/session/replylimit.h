#pragma once
// Caps on what we read from a web reply. The network layer keeps whatever a server
// sends in memory until we read it, and every page, profile and picture is read
// whole: a server that never ends its page (or anyone on the path of a plain HTTP
// page) would otherwise take all the memory there is. A capped reply is aborted as
// soon as it is known to be over its cap, never buffered first.

#include <QNetworkReply>
#include <QString>

namespace tarnelo {

// The caps, each far above what a real room ever sends.
namespace replycap {
constexpr qint64 kMiB = 1024 * 1024;
// The user list page: one line per user, well under 1 KB in a real room; 128 MB
// leaves more than 1.3 KB a line for 100,000 users.
constexpr qint64 kUserListPage = 128 * kMiB;
// The settings page: 53 short values.
constexpr qint64 kSettingsPage = 1 * kMiB;
// Administration lists (accounts, bans) and log pages: tens of thousands of lines.
constexpr qint64 kAdminPage = 64 * kMiB;
// A profile page: a dozen fields and an "about me" text.
constexpr qint64 kProfilePage = 1 * kMiB;
// A picture file (profile, chat, avatar) as it comes over the network.
constexpr qint64 kPictureBytes = 8 * kMiB;
// The answer of an upload: the address of what was stored.
constexpr qint64 kUploadAnswer = 64 * 1024;
// Directory pages: every network and every room of the service.
constexpr qint64 kDirectoryPage = 16 * kMiB;
} // namespace replycap

// Watches `reply` and aborts it as soon as its announced length or what has come
// of it is over `maxBytes`. The abort finishes the reply (OperationCanceledError);
// replyOverLimit() then tells it from other failures.
void limitReply(QNetworkReply *reply, qint64 maxBytes);
bool replyOverLimit(const QNetworkReply *reply);
// The cap set on `reply`, 0 when none.
qint64 replyLimit(const QNetworkReply *reply);

// "The page is larger than N MB ...", in Arabic or English; `what` says which page.
enum class LimitedContent { Page, Picture };
QString overLimitText(LimitedContent what, qint64 maxBytes, bool arabic);
// Size in whole MB (or KB below 1 MB).
QString limitSizeText(qint64 bytes, bool arabic);

} // namespace tarnelo
