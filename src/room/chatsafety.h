#pragma once
// Checks for everything another client sends us that ends up in a chat
// document. Most lines we receive were built by another client and only relayed
// by the server, so none of it is trusted: values that land in an attribute or a
// path are validated, and message text is reduced to the markup our own composer
// produces.

#include <QString>
#include <QUrl>
#include <QStringList>
#include <optional>

namespace tarnelo {
struct Deployment;
}

namespace tarnelo::chat {

struct ChatPaths;

// A colour for a style attribute: "#" and 3, 4, 6 or 8 hex digits, or a colour
// name made of letters only. Anything else gives `fallback`.
// "&", '"', "<" and ">" as entities, for a value inside a double-quoted attribute.
QString escapeAttribute(const QString &value);

QString safeColour(const QString &colour, const QString &fallback = QStringLiteral("#000000"));
bool isSafeColour(const QString &colour);

// Decimal digits only (at most `maxDigits`), else `fallback`.
QString safeNumber(const QString &value, const QString &fallback = QStringLiteral("0"), int maxDigits = 4);

// One rank digit "0" … "9", else "0".
QString safeRank(const QString &rank);

// Badge types "0" … "7", else "0".
QString safeBadge(const QString &badge);

// Where pictures may come from: the origins ("scheme://host:port", the port always
// written) of the service's web base, upload base and site. Any other port or
// scheme on the same host is another server.
QStringList servicePictureOrigins(const Deployment &deployment);
// The origin of an http or https address as listed above; empty for anything else.
QString pictureOrigin(const QUrl &url);
// Whether the page may load this address as a picture: http or https on one of
// `origins`, no user name or password. Any path on those origins is the
// installation's to choose.
bool isAllowedPicture(const QUrl &url, const QStringList &origins);

// A picture address from another client, allowed as above. Returns the address in a
// form that is safe inside a double-quoted attribute, or nothing.
std::optional<QString> safePictureUrl(const QString &url, const QStringList &origins);

// The message text of another client, reduced to what our composer makes: the
// tags B, U, I, STRONG, EM, S, BR and FONT (colour only), emoticon pictures of our
// own emoticon folder and pictures from the installation's own origins (the shell's
// style keeps any picture inside the pane, whatever width and height it asks for). Any other tag (and
// any malformed one) is shown as text; attributes other than the listed ones are
// dropped. The characters of ordinary text pass unchanged.
QString sanitiseMessageHtml(const QString &text, const ChatPaths &paths, const QStringList &pictureOrigins);

// A technical support message, which may be written in HTML: the layout tags (P,
// DIV, SPAN, tables, lists, headings, …) and the composer's tags are kept with their
// harmless attributes (colours, alignment, direction, sizes, class, and a style
// reduced to declarations about text and boxes, no addresses); pictures as in chat
// messages. Scripts, styles, frames and objects go with their content, every other
// tag goes and its text stays; event handlers and links never pass.
QString sanitiseSupportHtml(const QString &text, const ChatPaths &paths, const QStringList &pictureOrigins);

} // namespace tarnelo::chat
