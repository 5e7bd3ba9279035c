#pragma once
// The message composer's rules: cleaning what the user typed, the length and repeat
// checks, the style tags, typing notices every sixth key, font size and colour, and
// the outbound chat lines. No widgets here; the composer bar shows this state.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarnelo::chat {

inline constexpr int kComposerMaxLength = 300;
inline constexpr int kFontSizeMin = 9;
inline constexpr int kFontSizeMax = 20;
inline constexpr int kFontSizeDefault = 10;
inline constexpr int kTypingEveryKeys = 6;

inline const QString kPictureVisitorRefusal = QStringLiteral("ميزة مشاركة الصور متاحة فقط للأسماء المسجلة");
inline const QString kPictureUploadPath = QStringLiteral("/mndkasda/up.php");
inline const QString kPartnerLeftColour = QStringLiteral("#C0C0C0");

// The escaping, line-break and space steps of sending, in their fixed order. Other
// clients take the result as it is, so the order matters: "&gt;" typed goes out as
// "&amp;amp;gt;".
QString cleanComposerText(const QString &typed);
// True for a cleaned text that holds nothing but spaces and line breaks.
bool isBlankComposerText(const QString &cleaned);
// "<B>", "<U>", "<I>" before and "</B>", "</U>", "</I>" after, in that order, for
// the styles that are on.
QString wrapStyles(const QString &text, bool bold, bool underline, bool italic);

// What pressing Send does with the composer's text.
struct SendDecision {
    enum Kind {
        Nothing,   // disabled or empty: the composer is left as it is
        AntiFlood, // too long or a repeat: anti-flood panel, composer emptied
        Dropped,   // blank: composer emptied, no notice
        Send,      // `styled` goes out
    };
    Kind kind = Nothing;
    QString cleaned; // becomes `Mas1` once it has been written
    QString styled;
};

class ComposerState {
public:
    bool bold = false;
    bool underline = false;
    bool italic = false;
    QString ColorStr = QStringLiteral("0");
    QString ColorHtml = QStringLiteral("#000000");
    int FontSize = kFontSizeDefault;
    QString Mas1;    // the last text that went out
    int TextLen = 0; // keys since the last typing notice

    SendDecision decide(const QString &text, bool enabled) const;
    // Records a text that was written on the connection. The repeat rule compares
    // with texts that really went out, so a text kept while offline can be sent
    // once the connection is back.
    void sent(const SendDecision &decision);

    // One character key (Enter included). True when this key sends a typing notice:
    // every sixth key while connected. Keys into a read-only composer (banned from
    // the text, partner gone) type nothing, so they neither count nor send.
    bool keyPressed(bool connected, bool writable = true);

    void enlarge();   // B5
    void shrink();    // B7
    void resetSize(); // B6
    // B4: a colour chosen in the dialog.
    void setColour(int red, int green, int blue);
};

// "#RRGGBB" in upper-case hexadecimal.
QString colourHtml(int red, int green, int blue);

// Outbound lines.
struct SenderFields {
    QString name, colour, avatar, rank, badge, room;
};
// The text goes out with its field markers neutralised (wire::neutraliseMarkers).
QString publicMessageLine(const SenderFields &from, const QString &styledText);
QString privateMessageLine(const SenderFields &from, const QString &styledText, const QString &partner);
QString publicTypingLine(const QString &ownName, const QString &room);
QString privateTypingLine(const QString &ownName, const QString &partner, const QString &room);
// `refuseMode`: "*CancelPrv(XX)*", else "*IgorPrv(XX)*".
QString refusalLine(bool refuseMode, const QString &sender, const QString &addressee, const QString &room);
QString sharedPictureLine(const QString &ownName, const QString &reference, const QString &room);

// Only registered names ("1" … "7") share pictures.
bool maySharePictures(const QString &badge);
// The picture reference in an upload reply: between the first "SFILE00" and the
// first "SFILE01"; nothing when either is missing, they are out of order or the
// reference is empty.
std::optional<QString> pictureReference(const QString &reply);

// The composer on a tab: editable or read-only, white or grey.
struct ComposerMode {
    bool readOnly = false;
    bool grey = false;
    bool operator==(const ComposerMode &) const = default;
};
// `caption` of the selected tab (empty for the public tab), room setting 37 (the
// private-chat policy), own ban flags MU1 (public text) and MU2 (private messages),
// and the mode the composer had before (kept when the policy forbids private chat).
ComposerMode composerModeFor(bool publicTab, const QString &caption, const QString &privatePolicy, const QString &MU1,
                             const QString &MU2, ComposerMode previous);

// The composer's hint while an own mute locks it: that it is muted and for how long,
// from the mute's seconds left ("-1": until a moderator lifts it), short enough for
// the box; `naming` adds which chat is muted (for the tool tip). Arabic for language
// "1", English otherwise.
QString mutedComposerHint(const QString &language, bool publicTab, const QString &secondsLeft, bool naming);

} // namespace tarnelo::chat

class QNetworkAccessManager;
class QObject;

namespace tarnelo::chat {

// Posts a picture to the service's picture upload as a multipart form (one file
// part named "image1") and hands the reference of the reply to `done`; any failure
// calls nothing.
void uploadPicture(QNetworkAccessManager &network, const QString &uploadBase, const QByteArray &data,
                   const QString &fileName, QObject *context, std::function<void(const QString &)> done);

// The composer's hint while an own mute locks it: which part is muted and for how
// long, from the mute's seconds left ("-1": until a moderator lifts it). Arabic for
// language "1", English otherwise.
QString mutedComposerHint(const QString &language, bool publicTab, const QString &secondsLeft);

} // namespace tarnelo::chat
