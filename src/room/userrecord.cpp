/*
 * Gives each of the 27 user columns its name and list caption, and builds an empty record. A
 * column number outside the range gets an empty name, and the typing column gets an empty caption.
 * A new record holds "0" in id_user and typing and an empty text in every other column.
 */
#include "userrecord.h"

namespace tarnelo::room {

namespace {
const char *const kNames[kUserColumnCount] = {
    "nickname",  "ip address", "hdd",       "cpu",      "Login_date", "Login_time",  "icon",
    "image_url", "tx_state",   "ic_state",  "clr_type", "type",       "sla7yat",     "mic",
    "cam",       "Mute",       "mute_tx",   "mute_pr",  "mute_au",    "mute_ca",     "mute_date",
    "id_contry", "ar_contry",  "en_contry", "id_user",  "typing",     "device_type",
};
} // namespace

QString userColumnName(int column)
{
    if (column < 0 || column >= kUserColumnCount)
        return {};
    return QString::fromLatin1(kNames[column]);
}

QString userColumnCaption(int column)
{
    if (column == col(UserColumn::Typing))
        return {};
    return userColumnName(column);
}

UserRecord::UserRecord()
{
    (*this)[UserColumn::IdUser] = QStringLiteral("0");
    (*this)[UserColumn::Typing] = QStringLiteral("0");
}

} // namespace tarnelo::room
