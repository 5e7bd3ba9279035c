/*
 * Replaces real addresses, machine ids and BIOS serials with opaque values computed by HMAC-SHA256
 * under a secret drawn at construction. Each pair is remembered in both directions, so one real
 * value always maps to one opaque value and reveal can map it back. publicView and the line
 * helpers all go through conceal, so any opaque value they emit can be revealed. opaqueIds() gives
 * the single instance, built on first use.
 */
#include "opaqueids.h"

#include "records.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace tarnelo::service {

OpaqueIds::OpaqueIds() : m_secret(32, Qt::Uninitialized)
{
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_secret.data()), m_secret.size() / 4);
}

QString OpaqueIds::conceal(Kind kind, const QString &real)
{
    if (real.isEmpty())
        return real;
    const char tag = kind == Kind::Address ? 'a' : kind == Kind::Machine ? 'm' : 'b';
    // The kind letter in the key keeps identical text of two kinds apart.
    const QString key = QLatin1Char(tag) + real;
    if (const auto known = m_opaque.constFind(key); known != m_opaque.constEnd())
        return *known;
    // This is computed only on first sight; after that the cache returns the value, so the hash
    // runs once per value.
    const QByteArray mac = QMessageAuthenticationCode::hash(tag + real.toUtf8(), m_secret, QCryptographicHash::Sha256);
    // A letter of the kind and 20 hexadecimal digits: no marker, no character that
    // needs encoding in a user record.
    const QString value = QLatin1Char(tag) + QString::fromLatin1(mac.toHex().left(20)).toUpper();
    m_real.insert(value, real);
    m_opaque.insert(key, value);
    return value;
}

QString OpaqueIds::reveal(const QString &value) const
{
    // Unknown values, including opaque values from an earlier run, come back as given.
    return m_real.value(value, value);
}

UserState OpaqueIds::publicView(const UserState &user)
{
    UserState u = user;
    u.address = conceal(Kind::Address, user.address);
    u.machine = conceal(Kind::Machine, user.machine);
    u.uuid = conceal(Kind::Bios, user.uuid);
    return u;
}

namespace {
void replaceValue(QString &line, const QString &from, const QString &to)
{
    // Values this short could be a part of anything; real identifiers are longer.
    if (from.size() >= 6 && !to.isEmpty() && line.contains(from))
        line.replace(from, to);
}
} // namespace

QString OpaqueIds::concealSender(QString line, const UserState &sender)
{
    replaceValue(line, sender.machine, conceal(Kind::Machine, sender.machine));
    replaceValue(line, sender.uuid, conceal(Kind::Bios, sender.uuid));
    return line;
}

QString OpaqueIds::revealRecipient(QString line, const UserState &recipient)
{
    // conceal gives the recipient's opaque forms, creating them if none were handed out yet, so
    // they can be found in the line and swapped back.
    replaceValue(line, conceal(Kind::Machine, recipient.machine), recipient.machine);
    replaceValue(line, conceal(Kind::Bios, recipient.uuid), recipient.uuid);
    return line;
}

OpaqueIds &opaqueIds()
{
    static OpaqueIds ids;
    return ids;
}

} // namespace tarnelo::service
