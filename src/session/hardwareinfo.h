#pragma once
#include <QString>

namespace tarnelo {

// What the machine tells about itself. Every field is empty when the system does
// not report it or the caller may not read it.
struct HardwareInfo {
    QString diskSerial;    // first physical disk
    QString diskRevision;  // its firmware revision
    QString biosSerial;
    QString computerName;
};

// Reads the running system. On Linux: the udev database and sysfs below `sysRoot`
// and `runRoot` (parameters so that tests can point them at a prepared tree).
HardwareInfo readHardwareInfo(const QString &sysRoot = QStringLiteral("/sys"),
                              const QString &runRoot = QStringLiteral("/run"));

// The first physical disk: the lowest-named whole disk that is not a loop, RAM,
// device-mapper, software RAID, network block device or optical drive.
QString firstPhysicalDisk(const QString &sysRoot);

}  // namespace tarnelo
