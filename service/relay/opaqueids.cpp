/*
 * Keeps the identities users send from reaching other users in real form. conceal turns an
 * address, machine or BIOS value into an HMAC-derived opaque value cached both ways, and reveal
 * maps it back. concealLine first conceals the sender's own values anywhere in a line. Then, for
 * the listed order tokens, it conceals the identifier fields read through the wire helpers, using
 * concealKnown and looksLikeAddress. revealRecipient restores the real values for the one client
 * they belong to, and replaceField rewrites one field in place.
 */
#include "opaqueids.h"

#include "records.h"

#include <session/wire.h>

#include <QHostAddress>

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
    const QString key = QLatin1Char(tag) + real;
    if (const auto known = m_opaque.constFind(key); known != m_opaque.constEnd())
        return *known;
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
    // Only the sender's machine and BIOS serial are swapped here; the address is not touched, and
    // concealLine conceals address fields.
    replaceValue(line, sender.machine, conceal(Kind::Machine, sender.machine));
    replaceValue(line, sender.uuid, conceal(Kind::Bios, sender.uuid));
    return line;
}

QString OpaqueIds::revealRecipient(QString line, const UserState &recipient)
{
    replaceValue(line, conceal(Kind::Machine, recipient.machine), recipient.machine);
    replaceValue(line, conceal(Kind::Bios, recipient.uuid), recipient.uuid);
    return line;
}

bool looksLikeAddress(const QString &text)
{
    // Written out in full: "4321" would read as 0.0.16.225, but no client shows that.
    const QHostAddress address(text);
    return !address.isNull() && address.toString().compare(text, Qt::CaseInsensitive) == 0;
}

QString OpaqueIds::concealKnown(const QString &value) const
{
    // Text that is already opaque comes back as is.
    if (value.isEmpty() || m_real.contains(value))
        return value;
    // Looks the value up under each kind letter, machine first. Being const, it never creates an
    // opaque value, so a real value not seen before stays unchanged.
    for (const char tag : {'m', 'b', 'a'})
        if (const auto known = m_opaque.constFind(QLatin1Char(tag) + value); known != m_opaque.constEnd())
            return *known;
    return value;
}

namespace {

// One field of a moderation line: its position and the kind of value it holds.
struct IdField {
    int index;
    OpaqueIds::Kind kind;
};

// The fields of the moderation lines that name a machine, a BIOS serial or an address.
const QList<IdField> *identifierFields(const QString &token, wire::MarkerFn *family)
{
    using K = OpaqueIds::Kind;
    // Each pair is a field index and the kind its value holds. The lists are static, so the
    // returned pointers stay valid for the whole run.
    static const QList<IdField> orders{{1, K::Machine}, {2, K::Bios}, {5, K::Machine}, {7, K::Address}};
    static const QList<IdField> ownEnd{{1, K::Machine}};
    static const QList<IdField> everywhere{{0, K::Machine}, {2, K::Bios}, {5, K::Machine}};
    static const QStringList orderTokens{QStringLiteral("**kickout(00)**"), QStringLiteral("**Block(ID)**"),
                                         QStringLiteral("**Block(IP)**"),   QStringLiteral("**Block(ID)**OF"),
                                         QStringLiteral("**Block(IP)**OF"), QStringLiteral("**Mute(01)**"),
                                         QStringLiteral("**Mute(00)**"),    QStringLiteral("**DelBlock()**")};
    *family = wire::sfile2;
    if (orderTokens.contains(token))
        return &orders;
    if (token == QLatin1String("**Mute(Auto)**"))
        return &ownEnd;
    *family = wire::sfile;
    // BL(Srv22) lines use the other marker family. Any other token returns null, and concealLine
    // then leaves the line as concealSender made it.
    if (token == QLatin1String("**BL(Srv22)**"))
        return &everywhere;
    return nullptr;
}

} // namespace

QString OpaqueIds::concealLine(const QString &token, QString line, const UserState &sender)
{
    line = concealSender(std::move(line), sender);
    wire::MarkerFn family = nullptr;
    const QList<IdField> *fields = identifierFields(token, &family);
    if (!fields)
        return line;
    // Each listed field is read and rewritten only when its opaque form differs, so unknown and
    // empty values stay.
    for (const IdField &f : *fields) {
        const QString value = wire::field(line, family, f.index);
        QString hidden = concealKnown(value);
        // An address is recognisable as one whether or not it has been seen.
        if (hidden == value && f.kind == Kind::Address && !m_real.contains(value) && looksLikeAddress(value))
            hidden = conceal(Kind::Address, value);
        // An address field holding a real address not seen before gets a new opaque value here,
        // while an unknown machine value is left as is.
        if (hidden != value)
            replaceField(line, family, f.index, hidden);
    }
    return line;
}

// The field runs from the end of the first opening marker family(index) to the first marker
// family(index + 1). When the opening marker is missing, or the closing one comes before the field
// start, nothing changes; an empty field gets the value inserted.
void replaceField(QString &line, QString (*family)(int), int index, const QString &value)
{
    const qsizetype open = line.indexOf(family(index));
    const qsizetype close = line.indexOf(family(index + 1));
    const qsizetype start = open + wire::kMarkerLength;
    if (open < 0 || close < start)
        return;
    line.replace(start, close - start, value);
}

// A function-local static built on first call, so the secret is drawn once per process.
OpaqueIds &opaqueIds()
{
    static OpaqueIds ids;
    return ids;
}

} // namespace tarnelo::service
