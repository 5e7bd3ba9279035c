#include "machineid.h"

#include "keystore.h"

#include <QCryptographicHash>
#include <QUuid>

#include <algorithm>
#include <functional>

namespace tarnelo {

QString md5hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString newRandomKey()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

namespace {

// Reverses by character; a surrogate pair keeps its two units in order.
QString reversedByCharacter(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = text.size(); i > 0;) {
        if (i >= 2 && text.at(i - 1).isLowSurrogate() && text.at(i - 2).isHighSurrogate()) {
            out += text.mid(i - 2, 2);
            i -= 2;
        } else {
            out += text.at(i - 1);
            --i;
        }
    }
    return out;
}

// The single-byte code page the digest was defined on. Identifiers are ASCII in
// practice; anything outside Latin-1 becomes "?" as the Windows conversion does.
QByteArray ansiBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out += c.unicode() <= 0xff ? char(c.unicode()) : '?';
    return out;
}

}  // namespace

QString identifierDigest(const QString &hinfd)
{
    const QString t1 = reversedByCharacter(hinfd);
    const QByteArray t2 = ansiBytes(t1).toHex().toUpper();
    QByteArray t3 = t2;
    std::reverse(t3.begin(), t3.end());
    const QByteArray t4 = t3.toBase64();
    const QByteArray t5 = t4.toHex().toUpper();
    return md5hex(QString::fromLatin1(t5));
}

QString machineKeyPath(const QString &nameReg) { return QStringLiteral("Software\\kasfopkaspof") + md5hex(nameReg); }

QString randomKeyValueName(const QString &nameReg) { return QStringLiteral("ksafopaksfopskafo") + md5hex(nameReg); }

namespace {
// A stored key value, made and stored on first use. A missing value is made anew
// even when the key itself exists, so that neither value is ever left empty.
QString storedOrNew(KeyStore &store, const QString &name, const std::function<QString()> &make)
{
    QString value = store.value(name);
    if (value.isEmpty()) {
        value = make();
        store.setValue(name, value);
        store.sync();
    }
    return value;
}
}  // namespace

MachineIdentity MachineIdentity::compute(const HardwareInfo &hardware, const QString &nameReg)
{
    MachineIdentity id;
    id.computerName = hardware.computerName;
    KeyStore store(machineKeyPath(nameReg));

    id.HinfD = hardware.diskSerial;
    if (id.HinfD.isEmpty())
        id.HinfD = hardware.diskRevision;
    if (id.HinfD.isEmpty()) {
        id.PubHdd = storedOrNew(store, kDiskKeyValueName, [] { return md5hex(newRandomKey()); });
        id.HinfD = id.PubHdd;
    }

    id.MD5HACH = identifierDigest(id.HinfD);

    id.Securty = storedOrNew(store, randomKeyValueName(nameReg), [&id] {
        const QString key = newRandomKey();
        return key.isEmpty() ? md5hex(id.HinfD) : key;
    });
    return id;
}

void MachineIdentity::takeBios(const QString &biosSerial)
{
    if (biosSerial.isEmpty() || biosSerial == QLatin1String(" ") ||
        biosSerial == QLatin1String("To Be Filled By O.E.M."))
        UUID = Securty;
    else
        UUID = biosSerial;
}

}  // namespace tarnelo
