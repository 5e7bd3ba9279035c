#pragma once
// One person in the room as the user list holds it: the nickname and 26 text
// columns, all kept as the text the server sent.

#include <QString>
#include <QStringList>
#include <array>
#include <chrono>

namespace tarnelo::room {

// Column numbers of the user list; column 0 is the row caption.
enum class UserColumn : int {
    Nickname = 0,
    IpAddress, // masked address
    Hdd,       // machine identifier
    Cpu,       // second machine identifier
    LoginDate,
    LoginTime,
    Icon,     // avatar number
    ImageUrl, // "", a picture URL, "White" (queued) or a downloaded picture's index
    TxState,  // free status text
    IcState,  // status code "0" … "6"
    ClrType,  // badge type "0" … "7"
    Type,     // rank digit
    Sla7yat,  // privilege string
    Mic,      // "0", "1" holder, "-1" duplex, "n" place in the hand queue
    Cam,
    Mute,
    MuteTx,
    MutePr,
    MuteAu,
    MuteCa,
    MuteDate,
    IdContry,
    ArContry,
    EnContry,
    IdUser, // "1" = ignored by this client
    Typing, // "1" = typing (the holder's page record carries seconds left here)
    DeviceType,
};

inline constexpr int kUserColumnCount = 27;

constexpr int col(UserColumn c)
{
    return static_cast<int>(c);
}

// The list's column captions ("nickname", "ip address", …); the typing column has none.
QString userColumnCaption(int column);
// A name for every column, the typing column included ("typing").
QString userColumnName(int column);

struct UserRecord {
    std::array<QString, kUserColumnCount> values;
    // When the Login_time column was taken from the wire: it counts the seconds up to then.
    std::chrono::steady_clock::time_point loginTimeTaken{};

    UserRecord(); // every column "" except id_user and typing, which start at "0"
    QString &operator[](UserColumn c) { return values[static_cast<size_t>(c)]; }
    const QString &operator[](UserColumn c) const { return values[static_cast<size_t>(c)]; }
    QString &at(int column) { return values[static_cast<size_t>(column)]; }
    const QString &at(int column) const { return values[static_cast<size_t>(column)]; }
    bool operator==(const UserRecord &other) const { return values == other.values; }
};

} // namespace tarnelo::room
