/*
 * Turns a finished request into a PageFailure, which is a kind plus the one figure its message
 * needs (status, time allowed or cap), and renders that kind as one sentence in Arabic or English.
 * The reply overload checks the size cap first, and only then passes the reply's error, HTTP
 * status and URL to the code-based overload. pageAddress and siteAddress cut a URL down for
 * display.
 */
#include "pagefailure.h"

#include "replylimit.h"

namespace tarnelo {

PageFailure pageFailureOf(QNetworkReply::NetworkError error, int httpStatus, const QUrl &url, int timeoutMs)
{
    PageFailure f;
    f.url = url;
    f.timeoutMs = timeoutMs;
    switch (error) {
    // No network error reaching here means the caller rejected the status itself: a reply with
    // status 304 and NoError becomes HttpError 304.
    case QNetworkReply::NoError:
        f.kind = PageFailure::Kind::HttpError;
        f.status = httpStatus;
        break;
    case QNetworkReply::ConnectionRefusedError:
        f.kind = PageFailure::Kind::Refused;
        break;
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        f.kind = PageFailure::Kind::NoAnswer;
        break;
    case QNetworkReply::HostNotFoundError:
        f.kind = PageFailure::Kind::HostNotFound;
        break;
    case QNetworkReply::RemoteHostClosedError:
        f.kind = PageFailure::Kind::Closed;
        break;
    case QNetworkReply::SslHandshakeFailedError:
        f.kind = PageFailure::Kind::Secure;
        break;
    // For example, a content error with status 404 becomes HttpError 404, and an error with no
    // HTTP status (0) becomes Other.
    default:
        // Error statuses come as content errors (404, 500 ...): the status says more.
        if (httpStatus >= 400) {
            f.kind = PageFailure::Kind::HttpError;
            f.status = httpStatus;
        } else {
            f.kind = PageFailure::Kind::Other;
        }
        break;
    }
    return f;
}

PageFailure pageFailureOf(const QNetworkReply &reply, int timeoutMs)
{
    // The cap is checked before the error code, so a reply over its cap is reported as TooLarge
    // whatever its error code says. Its status and timeoutMs stay 0.
    if (replyOverLimit(&reply)) {
        PageFailure f;
        f.url = reply.url();
        f.kind = PageFailure::Kind::TooLarge;
        f.maxBytes = replyLimit(&reply);
        return f;
    }
    return pageFailureOf(reply.error(), reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply.url(),
                         timeoutMs);
}

QString pageAddress(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

QString siteAddress(const QUrl &url)
{
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

QString pageFailureReason(const PageFailure &failure, bool arabic)
{
    using Kind = PageFailure::Kind;
    switch (failure.kind) {
    case Kind::Refused:
        return arabic ? QStringLiteral("رُفض الاتصال.") : QStringLiteral("The connection was refused.");
    case Kind::NoAnswer: {
        // Rounded up to whole seconds: 20000 ms gives 20, 1500 ms gives 2.
        const QString seconds = QString::number((failure.timeoutMs + 999) / 1000);
        return arabic ? QStringLiteral("لم يصل أي رد خلال %1 ثانية.").arg(seconds)
                      : QStringLiteral("No answer came within %1 s.").arg(seconds);
    }
    case Kind::HostNotFound:
        return arabic ? QStringLiteral("لم يُعثر على اسم المضيف.") : QStringLiteral("The host name was not found.");
    case Kind::Closed:
        return arabic ? QStringLiteral("أغلق الخادم الاتصال دون رد.")
                      : QStringLiteral("The server closed the connection without an answer.");
    case Kind::HttpError:
        return arabic ? QStringLiteral("ردّ الخادم بالخطأ %1.").arg(failure.status)
                      : QStringLiteral("The server answered with error %1.").arg(failure.status);
    case Kind::Secure:
        return arabic ? QStringLiteral("تعذر إنشاء اتصال آمن بالخادم.")
                      : QStringLiteral("A secure connection to the server could not be set up.");
    case Kind::TooLarge:
        return overLimitText(LimitedContent::Page, failure.maxBytes, arabic);
    case Kind::Other:
        break;
    }
    // Other, and any kind not handled above, falls through to this general sentence.
    return arabic ? QStringLiteral("فشل الاتصال.") : QStringLiteral("The connection failed.");
}

} // namespace tarnelo
