#pragma once
#include <QString>

#include "hardwareinfo.h"

namespace tarnelo {

// Lower-case hexadecimal MD5 of the text's UTF-8 (for ASCII: its ASCII) bytes.
QString md5hex(const QString &text);

// A fresh GUID as 32 upper-case hexadecimal digits.
QString newRandomKey();

// The digest of a machine identifier, as the server recomputes it.
QString identifierDigest(const QString &hinfd);

// The key store that keeps the random keys: "Software\kasfopkaspof" + md5hex(nameReg).
QString machineKeyPath(const QString &nameReg);
QString randomKeyValueName(const QString &nameReg);  // "ksafopaksfopskafo" + md5hex(nameReg)
inline const QString kDiskKeyValueName = QStringLiteral("ksafopaksfopskafoHDD");

// The identity values of this machine, computed once at start.
struct MachineIdentity {
    QString HinfD;     // machine identifier: disk serial, revision or stored random disk key
    QString PubHdd;    // stored random disk key (only when the disk reports nothing)
    QString MD5HACH;   // digest of HinfD
    QString Securty;   // stored random key
    QString UUID;      // BIOS serial, or Securty when the BIOS reports none
    QString computerName;

    // Steps at the connection form's creation: disk identifier, digest, random key.
    // The BIOS identifier is taken afterwards by takeBios(), once the login window shows.
    static MachineIdentity compute(const HardwareInfo &hardware, const QString &nameReg);
    void takeBios(const QString &biosSerial);
};

}  // namespace tarnelo
