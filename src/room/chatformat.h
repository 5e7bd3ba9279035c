#pragma once
// The HTML that the chat documents show: message snippets, the emoticon
// substitution, the name codecs and the notices of the chat view. Pure text
// functions; the document model and the web view live elsewhere.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tarnelo::chat {

// Where snippets point for pictures. `base` is the asset folder as a file URL
// (no trailing slash), already safe to stand inside a double-quoted attribute and
// free of the characters emoticon codes start with, so that no code can ever match
// inside a picture tag we inserted ourselves.
struct ChatPaths {
    QString base;

    static ChatPaths fromFolder(const QString &localFolder);
    static ChatPaths fromAssetRoot(); // tarnelo::assetRoot()

    QString avatar(const QString &number) const; // base/ua/<n>.png
    QString emoticon(int number) const;          // base/Smily/<n>.gif
    QString badgeCheck() const;                  // base/ua/r.png
    QString badgeCrown() const;                  // base/ua/p.png
    QString alertIcon() const;                   // base/ua/alert.png
    QString joinIcon() const;                    // base/ua/in.png
    QString leaveIcon() const;                   // base/ua/out.png
};

// The chat style flag (room setting 20).
inline const QString kPlainStyle = QStringLiteral("0");
inline const QString kBubbleStyle = QStringLiteral("1");

// The layout a chat style flag stands for: the bubble layout for "1", the plain one
// for "0" and for anything else.
QString chatStyle(const QString &flag);

// The fields of one chat message as received (public or private line).
struct MessageFields {
    QString name;   // sender nickname, raw
    QString colour; // text colour
    QString text;   // message text (HTML from the sender's composer)
    QString avatar; // avatar number
    QString rank;   // rank digit
    QString badge;  // badge type
};

// The sender's nickname for the inside of an element, in the fixed order the
// whole room uses (so that every client shows a name the same way).
QString escapeNickname(const QString &name);

// The badge picture tag for a badge type: empty for "0" and unknown types.
QString badgeTag(const QString &badge, const ChatPaths &paths);

// Everything ChatType needs besides the message itself.
struct SnippetStyle {
    QString styleFlag = kPlainStyle; // room setting 20
    int fontSize = 10;               // local `FontSize`, 9 … 20
    QString time;                    // shown by the bubble layout
    ChatPaths paths;
    QStringList pictureOrigins; // "scheme://host:port" whose picture folders a message may show
};

// The message snippet. Every received value is checked before it lands in an
// attribute or a path, and the text goes through the sanitiser, so a hostile
// client cannot put markup of its own into the document. `text` is expected to
// have had its emoticons substituted already.
QString ChatType(const QString &escapedName, const QString &colour, const QString &rawName, const QString &text,
                 const QString &badge, const QString &rank, const QString &avatar, const SnippetStyle &style);

// The raw name inside `document.title=('…')` of an onclick attribute: a JavaScript
// string literal inside a double-quoted attribute. Plain names come out unchanged.
QString nameForClickHandler(const QString &rawName);

// Percent encoding of names for web addresses, and its decoding for user records.
QString NameToUrl(const QString &name);
QString UrlToName(const QString &text);

// Language codes "1" Arabic, "2" English, "3" French, "4" Turkish.
QString clearedText(const QString &language);
// The notice after clearing the own view, by chat style flag ("" for other flags).
QString clearedNotice(const QString &styleFlag, const QString &language, const ChatPaths &paths);
// A general notice (`tx1` table or bubble notice box) with the given text.
QString noticeBox(const QString &styleFlag, const QString &text, const ChatPaths &paths);
// The notice that a conversation nobody answered was closed to make room for a new one.
QString unansweredClosedText(const QString &language, const QString &escapedName);
// Several of them at once: how many were closed.
QString unansweredClosedCountText(const QString &language, int count);

// Colour text of the room settings as "#RRGGBB", read by room::parseColourText.
std::optional<QString> colourTextToHtml(const QString &colourText);

// The scroll-bar colours of a chat document, from the room's title, frame and
// border colours. Empty members mean "keep the style sheet's colour".
struct ScrollColours {
    QString arrow, light3d, darkShadow, face, highlight, shadow, track;
    bool operator==(const ScrollColours &) const = default;
};
ScrollColours scrollColours(const QString &titleColour, const QString &frameColour, const QString &borderColour);

} // namespace tarnelo::chat
