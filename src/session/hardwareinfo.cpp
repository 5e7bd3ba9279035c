/*
 * Fills HardwareInfo with the disk serial, disk revision, BIOS serial and computer name. On
 * Windows only the computer name is read here. Elsewhere the first physical disk under
 * sysRoot/block is chosen, and each disk value is tried from the udev record first and then from
 * several sysfs files. The first non-empty cleaned result is kept. A file that cannot be read just
 * yields an empty string, so the matching field stays empty.
 */
#include "hardwareinfo.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tarnelo {

namespace {

// Reads at most 4096 bytes as Latin-1, so each byte becomes one character; an unopenable file
// gives an empty string.
QString readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(4096));
}

// Printable ASCII only, trimmed: serials come padded with spaces and NULs.
QString cleanSerial(const QString &raw)
{
    QString out;
    // Characters below space (NULs, newlines) and from DEL upward are dropped, not replaced: "
    // AB\0\0" becomes "AB".
    for (QChar c : raw)
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            out += c;
    return out.trimmed();
}

// "E:ID_SERIAL_SHORT=..." lines of a udev database record.
QString udevProperty(const QString &record, const QString &name)
{
    // Returns the value of the first matching line: for ID_REVISION, the line "E:ID_REVISION=1.0"
    // gives "1.0". It is empty when the record is empty or no line matches.
    const QString prefix = QStringLiteral("E:") + name + QLatin1Char('=');
    for (const QString &line : record.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

bool isPhysicalDiskName(const QString &name)
{
    // These are prefix matches, so "sr" skips sr0 and "md" skips every name starting with md;
    // "sda" and "nvme0n1" pass.
    static const char *const skipped[] = {"loop", "ram", "zram", "dm-", "md", "nbd", "sr", "fd"};
    for (const char *prefix : skipped)
        if (name.startsWith(QLatin1String(prefix)))
            return false;
    return true;
}

}  // namespace

QString firstPhysicalDisk(const QString &sysRoot)
{
    // Entries are sorted by name, so the first that passes is the lowest-named (nvme0n1 comes
    // before sda). The result is empty when the folder is missing or every entry is skipped.
    QStringList disks = QDir(sysRoot + QStringLiteral("/block")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : disks)
        if (isPhysicalDiskName(name))
            return name;
    return {};
}

HardwareInfo readHardwareInfo(const QString &sysRoot, const QString &runRoot)
{
    HardwareInfo info;
#ifdef Q_OS_WIN
    Q_UNUSED(sysRoot);
    Q_UNUSED(runRoot);
    // Disk and BIOS serials come through the platform's management interfaces in
    // the Windows build; the computer name straight from the system.
    wchar_t buffer[257] = {};
    // The size is counted in characters without the terminator; the 257-element buffer leaves room
    // for it. On success the call sets size to the length written.
    DWORD size = 256;
    if (GetComputerNameW(buffer, &size))
        info.computerName = QString::fromWCharArray(buffer, int(size));
#else
    const QString disk = firstPhysicalDisk(sysRoot);
    if (!disk.isEmpty()) {
        const QString block = sysRoot + QStringLiteral("/block/") + disk;
        // The dev file holds "major:minor", for example "8:0", which names the udev record file
        // "b8:0".
        const QString devNumber = readSmallFile(block + QStringLiteral("/dev")).trimmed();
        const QString record = devNumber.isEmpty()
                                   ? QString()
                                   : readSmallFile(runRoot + QStringLiteral("/udev/data/b") + devNumber);
        info.diskSerial = cleanSerial(udevProperty(record, QStringLiteral("ID_SERIAL_SHORT")));
        if (info.diskSerial.isEmpty())
            info.diskSerial = cleanSerial(readSmallFile(block + QStringLiteral("/device/serial")));
        if (info.diskSerial.isEmpty())
            info.diskSerial = cleanSerial(readSmallFile(block + QStringLiteral("/serial")));
        if (info.diskSerial.isEmpty()) {
            // SCSI unit serial number page: four header bytes, then the serial.
            info.diskSerial = cleanSerial(readSmallFile(block + QStringLiteral("/device/vpd_pg80")).mid(4));
        }
        // The revision follows the same order: the udev property first, then two sysfs files.
        info.diskRevision = cleanSerial(udevProperty(record, QStringLiteral("ID_REVISION")));
        if (info.diskRevision.isEmpty())
            info.diskRevision = cleanSerial(readSmallFile(block + QStringLiteral("/device/firmware_rev")));
        if (info.diskRevision.isEmpty())
            info.diskRevision = cleanSerial(readSmallFile(block + QStringLiteral("/device/rev")));
    }
    // Only trimmed, not passed through cleanSerial, so inner non-printable characters stay.
    info.biosSerial = readSmallFile(sysRoot + QStringLiteral("/class/dmi/id/product_serial")).trimmed();
    // Cut to 256 characters, the same limit as the Windows buffer.
    info.computerName = QSysInfo::machineHostName().left(256);
#endif
    return info;
}

}  // namespace tarnelo
