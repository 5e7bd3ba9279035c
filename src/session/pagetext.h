#pragma once
// The text of a web page's body as a browser reads it out: tags dropped, runs of
// white space folded, block elements and <br> turned into line ends, entities
// decoded; script, style and head contents left out.

#include <QByteArray>
#include <QString>

namespace tarnelo {

QString htmlBodyText(const QString &html);

// The body text of a fetched page: plain text stays as it is, HTML goes through
// htmlBodyText. The charset comes from the content type, else UTF-8.
QString pageBodyText(const QByteArray &body, const QByteArray &contentType);

// Trims what the page loaders trim: control characters and spaces at both ends.
QString trimPageText(const QString &text);

} // namespace tarnelo
