#pragma once
// Chat traffic: public and private chat lines, the refusals of a private line,
// typing marks, the clearing of the public chat, the broadcast boxes and alerts, and
// the profile-view notice.

#include <QString>

#include "chatsurface.h"
#include "dispatcher.h"

namespace tarnelo {

void plugChatHandlers(Dispatcher &dispatcher, ChatSurface &surface);

namespace chatbox {

struct Labels {
    QString from, direction, caption;
};
enum class Kind { Support, Picture, PublicBroadcast, Warning };
// By language code "1" … "4"; empty strings where a language has no texts.
Labels labels(Kind kind, const QString &language);

// The centred message box of broadcasts; the bubble form wraps it for chat style
// flags other than "0".
QString boxed(const QString &direction, const QString &from, const QString &sender, const QString &body);
QString bubble(const QString &direction, const QString &from, const QString &sender, const QString &body);
QString supportBox(const QString &direction, const QString &from, const QString &body);
QString pictureBox(const QString &direction, const QString &from, const QString &sender, const QString &pictureUrl);

// The notice of "Clear(Text)"; empty for an unknown style flag or language.
QString clearedForAllNotice(const QString &styleFlag, const QString &language, const QString &alertPicture,
                            const QString &moderator);
// Body of "Pupmsg(Sr1)" / "Pupmsg(Sr0)": the line without every occurrence of its
// prefix, ignoring case.
QString supportBody(const QString &line, const QString &token);
QString typingPrefix(const QString &language);

inline const QString kNoPrivateMessages = QStringLiteral("هذا المستخدم لايستقبل الرسائل الخاصة");
inline const QString kIgnoredYou = QStringLiteral("قام هذا المستخدم بتجاهلك");

} // namespace chatbox
} // namespace tarnelo
