#pragma once
// The state the service keeps for each user in a room, and the texts built from it:
// the join record ("**MeMo()**"), the user list page record and the settings block.
#include <QString>
#include <QStringList>

namespace tarnelo::service {

inline constexpr int kCountryUnknown = 236;
inline constexpr int kCountryHidden = 237;
inline const QString kVisitorPrivileges = QStringLiteral("000000000000000");
inline const QString kAllPrivileges = QStringLiteral("111111111111111");
// The privilege string a rank gets when nothing more is said: visitors none, members
// none of the staff ones, administrators and super admins the first six and eight,
// masters and up all.
QString defaultPrivileges(int rank);

struct UserState {
    QString name;
    QString machine; // login field 1, the machine identifier ("hdd" column)
    QString uuid;    // login field 6 ("cpu" column)
    QString address; // the connection's peer address
    QString computerName;
    int rank = 0;
    QString privileges = kVisitorPrivileges;
    int badge = 0;
    QString icon = QStringLiteral("0");
    QString imageUrl;
    QString statusText;
    QString status = QStringLiteral("0");
    int mic = 0; // 0 none, 1 holder, -1 duplex partner, n >= 2 place in the queue
    bool cam = false;
    bool speakerMuted = false;
    bool muteText = false, mutePrivate = false, muteMic = false, muteCam = false;
    qint64 muteUntilMs = 0; // 0: no end (or no mute)
    qint64 loginAtMs = 0;
    QString loginDate;
    QString device = QStringLiteral("PC");
    int country = kCountryUnknown;
    qint64 micSinceMs = 0;  // when the user got the microphone
    qint64 turnStartMs = 0; // start of the current turn
    qint64 talkSinceMs = 0; // start of the current talk (holder or duplex partner); 0: silent
    int turnSeconds = 0;    // 0: open time

    bool anyMute() const { return muteText || mutePrivate || muteMic || muteCam; }
    // A timed mute whose time is over ends by itself (the end time stays, so that the
    // client's own end-of-mute line is still recognised).
    void expireMute(qint64 nowMs)
    {
        if (muteUntilMs > 0 && nowMs >= muteUntilMs)
            muteText = mutePrivate = muteMic = muteCam = false;
    }
    // Seconds left of the current mute, 0 when none or without end.
    qint64 muteSecondsLeft(qint64 nowMs) const;
    // Seconds left in the current turn for the holder; 0 for open time or anybody else.
    qint64 turnSecondsLeft(qint64 nowMs) const;
};

QString countryArabic(int id);
QString countryEnglish(int id);

// Percent encoding of a user record field, so that the client's name decoding gives
// the text back and no field marker, separator or line break can appear in the field.
QString encodeRecordField(const QString &text);

// "**MeMo()**<Mv(@)Mv>Sf(00)le ... Sf(26)le" for a user joining `room`.
QString joinRecordLine(const UserState &user, int room, qint64 nowMs);
// One line of the user list page.
QString pageRecord(const UserState &user, qint64 nowMs);

// Escapes text for an HTML body so that the browser's body text gives it back.
QString htmlText(const QString &text);
// The two pages as served: an HTML document whose body text is the block or lines.
QString settingsPage(const QStringList &settings);
QString usersPage(const QStringList &records);

// The welcome text as the settings store it: "↕↕↕" for line breaks, "&lt;"/"&gt;".
QString encodeWelcome(QString text);
// A colour given as "#RRGGBB" in the colour text of the settings ("$00BBGGRR");
// any other text is returned unchanged.
QString colourTextFromHtml(const QString &text);

} // namespace tarnelo::service
