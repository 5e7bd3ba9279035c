#pragma once
// Why a page could not be had, kept as a kind rather than as the network layer's
// own text: that text is English only, and a user of the Arabic interface must be
// told in Arabic what went wrong and where.

#include <QNetworkReply>
#include <QString>
#include <QUrl>

namespace tarnelo {

struct PageFailure {
    enum class Kind {
        Refused,      // nothing listens at the address
        NoAnswer,     // the page did not come within the time allowed
        HostNotFound, // the host name does not resolve
        Closed,       // the server closed the connection without an answer
        HttpError,    // the server answered with an error status
        Secure,       // the secure connection could not be set up (certificate, protocol)
        TooLarge,     // the page went over its cap and was no longer read
        Other,
    };
    QUrl url;
    Kind kind = Kind::Other;
    int status = 0;      // the HTTP status of an HttpError
    int timeoutMs = 0;   // the time allowed, for NoAnswer
    qint64 maxBytes = 0; // the cap, for TooLarge
};

// Classifies a finished request. A transfer timeout surfaces as a cancelled or a timed
// out operation, depending on the Qt version; our own cancels never reach here (the
// reply is disconnected before it is aborted).
PageFailure pageFailureOf(QNetworkReply::NetworkError error, int httpStatus, const QUrl &url, int timeoutMs);
// A finished reply that failed, told apart from one we stopped for its size.
PageFailure pageFailureOf(const QNetworkReply &reply, int timeoutMs);

// The address to show for a page: scheme, host, port and path, without the query,
// which holds nothing but a time stamp and the user's own name.
QString pageAddress(const QUrl &url);
// Scheme, host and port alone.
QString siteAddress(const QUrl &url);

// One sentence on what went wrong, in Arabic or English.
QString pageFailureReason(const PageFailure &failure, bool arabic);

} // namespace tarnelo
