#include "serviceaddress.h"

namespace tarnelo {

QUrl serviceFolder(const QString &base, const QString &name)
{
    QString folder = base;
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return QUrl(folder + QLatin1Char('/') + name + QLatin1Char('/'), QUrl::StrictMode);
}

QUrl resolveServiceAddress(const QUrl &folder, const QString &reference)
{
    const QString text = reference.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    if (!url.isRelative())
        return url;
    if (!folder.isValid() || folder.isRelative())
        return {};
    // A reference that names a server of its own ("//host/f.jpg") keeps it: resolving
    // never moves a reference onto the folder's server that did not point there.
    return folder.resolved(url);
}

} // namespace tarnelo
