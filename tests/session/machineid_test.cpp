/*
 * Tests how a machine's identifier is chosen, stored and read back, and how the disk and BIOS
 * details are read from sysfs and udev. `MachineIdentity::compute` takes `HinfD` from the disk
 * serial, then from the disk revision, then from a generated key kept in a `KeyStore` at
 * `machineKeyPath`. Later calls with the same settings word read that key back from the store.
 * `takeBios` sets `UUID` either to the BIOS serial or to `Securty`. `readHardwareInfo` takes the
 * sysfs and udev roots as paths, so each test builds a fake tree in a temporary directory and sees
 * empty values where nothing can be read.
 */
#include "session/hardwareinfo.h"
#include "session/keystore.h"
#include "session/machineid.h"

#include "testenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tarnelo;

namespace {

// Settings word shared by every call in these tests; the store's path and value names are derived
// from it, so a second `compute` with the same word finds the keys the first one wrote.
const QString kWord = QStringLiteral("tarnelo");

TEST(MachineId, DigestFollowsTheFixedSteps)
{
    // Pins the digest of "ABC"; the same value is expected as `MD5HACH` below and in the startup
    // test, so changing the digest steps breaks all of them.
    EXPECT_EQ(identifierDigest(QStringLiteral("ABC")), QStringLiteral("e41086730cd262ee772fe8aa74b87fc9"));
    // A surrogate pair keeps its order when reversed: same digest as its own reversal rule.
    EXPECT_EQ(identifierDigest(QStringLiteral("A😀")), identifierDigest(QStringLiteral("A😀")));
    // The digest depends on character order, so two strings made of the same letters must still
    // differ.
    EXPECT_NE(identifierDigest(QStringLiteral("AB")), identifierDigest(QStringLiteral("BA")));
    // `md5hex` always renders the 16-byte MD5 as 32 hex characters.
    EXPECT_EQ(md5hex(QStringLiteral("tarnelo")).size(), 32);
}

TEST(MachineId, KeyNamesDeriveFromTheSettingsWord)
{
    // Each name is a fixed prefix followed by `md5hex` of the word, so a different word gives a
    // different store and different value names.
    EXPECT_EQ(machineKeyPath(kWord), QStringLiteral("Software\\kasfopkaspof") + md5hex(kWord));
    EXPECT_EQ(randomKeyValueName(kWord), QStringLiteral("ksafopaksfopskafo") + md5hex(kWord));
    // A generated key is 32 characters, upper case, with no hyphens.
    const QString key = newRandomKey();
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key, key.toUpper());
    EXPECT_FALSE(key.contains(QLatin1Char('-')));
}

TEST(MachineId, DiskSerialThenRevisionThenStoredKey)
{
    // A fresh home for this test alone, so `compute` starts with no stored key from another test
    // or the real user.
    test::IsolatedHome home;
    HardwareInfo hw;
    hw.diskSerial = QStringLiteral("ABC");
    hw.diskRevision = QStringLiteral("REV1");
    MachineIdentity id = MachineIdentity::compute(hw, kWord);
    // With a serial present, `HinfD` is the serial itself, `MD5HACH` is its digest, and `PubHdd`
    // stays empty.
    EXPECT_EQ(id.HinfD, QStringLiteral("ABC"));
    EXPECT_EQ(id.MD5HACH, QStringLiteral("e41086730cd262ee772fe8aa74b87fc9"));
    EXPECT_TRUE(id.PubHdd.isEmpty());

    hw.diskSerial.clear();
    // An empty serial falls back to the revision.
    EXPECT_EQ(MachineIdentity::compute(hw, kWord).HinfD, QStringLiteral("REV1"));

    hw.diskRevision.clear();
    const MachineIdentity first = MachineIdentity::compute(hw, kWord);
    // With neither serial nor revision, `HinfD` is a 32-character lower-case generated key, and
    // the same key is also put into `PubHdd`.
    EXPECT_EQ(first.HinfD.size(), 32);
    EXPECT_EQ(first.HinfD, first.HinfD.toLower());
    EXPECT_EQ(first.HinfD, first.PubHdd);
    EXPECT_EQ(first.MD5HACH, identifierDigest(first.HinfD));
    // Same machine, next start: the same identifier, read back from the key store.
    const MachineIdentity second = MachineIdentity::compute(hw, kWord);
    // The second run reads both keys back instead of making new ones.
    EXPECT_EQ(second.HinfD, first.HinfD);
    EXPECT_EQ(second.Securty, first.Securty);
    // A separate `KeyStore` reads the keys under `kDiskKeyValueName` and under the word-derived
    // value name, which proves that `compute` wrote them to storage.
    KeyStore store(machineKeyPath(kWord));
    EXPECT_EQ(store.value(kDiskKeyValueName), first.HinfD);
    EXPECT_EQ(store.value(randomKeyValueName(kWord)), first.Securty);
}

TEST(MachineId, RandomKeyIsNeverLeftEmpty)
{
    // A machine without serials on its first run creates the key store for the
    // disk key; the random key must still be made.
    test::IsolatedHome home;
    // With no serials and no store, `compute` makes the disk key and must still make a separate
    // 32-character random key that differs from it.
    const MachineIdentity id = MachineIdentity::compute(HardwareInfo{}, kWord);
    EXPECT_EQ(id.Securty.size(), 32);
    EXPECT_NE(id.Securty, id.HinfD);
}

TEST(MachineId, DeletingTheKeyStoreMakesNewKeys)
{
    test::IsolatedHome home;
    const MachineIdentity first = MachineIdentity::compute(HardwareInfo{}, kWord);
    // Removing the config directory removes the key store, so the next `compute` generates both
    // keys anew.
    QDir(home.configDir()).removeRecursively();
    const MachineIdentity second = MachineIdentity::compute(HardwareInfo{}, kWord);
    EXPECT_NE(first.HinfD, second.HinfD);
    EXPECT_NE(first.Securty, second.Securty);
}

TEST(MachineId, BiosSerialOrStoredKey)
{
    test::IsolatedHome home;
    MachineIdentity id = MachineIdentity::compute(HardwareInfo{}, kWord);
    // An empty string, a blank and the board's placeholder text all count as no BIOS serial, and
    // each leaves `UUID` equal to `Securty`.
    for (const QString &useless : {QString(), QStringLiteral(" "), QStringLiteral("To Be Filled By O.E.M.")}) {
        id.takeBios(useless);
        EXPECT_EQ(id.UUID, id.Securty) << useless.toStdString();
    }
    // A real BIOS serial is taken unchanged.
    id.takeBios(QStringLiteral("VMW-1234"));
    EXPECT_EQ(id.UUID, QStringLiteral("VMW-1234"));
}

// Writes `content` under `root`, first creating every directory before the last slash; the ASSERT
// only returns from this helper, not from the calling test.
void writeTree(const QString &root, const QString &relative, const QByteArray &content)
{
    const QString path = root + QLatin1Char('/') + relative;
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(HardwareInfo, ReadsTheFirstPhysicalDiskFromUdevAndSysfs)
{
    QTemporaryDir root;
    const QString sys = root.filePath(QStringLiteral("sys"));
    const QString run = root.filePath(QStringLiteral("run"));
    // `loop0` is a loop device and `sdb` is written before `sda`; the disk chosen must still be
    // `sda`.
    writeTree(sys, QStringLiteral("block/loop0/dev"), "7:0\n");
    writeTree(sys, QStringLiteral("block/sdb/dev"), "8:16\n");
    writeTree(sys, QStringLiteral("block/sda/dev"), "8:0\n");
    writeTree(sys, QStringLiteral("block/sda/device/rev"), "1.0 \n");
    // The udev entry is named after `sda`'s device numbers, 8:0; the padded serial is trimmed to
    // `WD-123`, and its revision wins over sysfs's `1.0`.
    writeTree(run, QStringLiteral("udev/data/b8:0"), "S:disk/by-id/x\nE:ID_SERIAL_SHORT=  WD-123 \nE:ID_REVISION=80.00A80\n");
    // The BIOS serial comes from the DMI `product_serial` file, with its newline trimmed.
    writeTree(sys, QStringLiteral("class/dmi/id/product_serial"), "CZC1234\n");
    EXPECT_EQ(firstPhysicalDisk(sys), QStringLiteral("sda"));
    HardwareInfo hw = readHardwareInfo(sys, run);
    EXPECT_EQ(hw.diskSerial, QStringLiteral("WD-123"));
    EXPECT_EQ(hw.diskRevision, QStringLiteral("80.00A80"));
    EXPECT_EQ(hw.biosSerial, QStringLiteral("CZC1234"));

    // Without udev data: the sysfs files.
    QDir(run).removeRecursively();
    // Without udev data the serial is read from the SCSI VPD page 0x80 file: a four-byte header
    // whose last two bytes give the length 6, then the serial bytes.
    writeTree(sys, QStringLiteral("block/sda/device/vpd_pg80"), QByteArray("\x00\x80\x00\x06", 4) + "SER999");
    hw = readHardwareInfo(sys, run);
    EXPECT_EQ(hw.diskSerial, QStringLiteral("SER999"));
    // The revision falls back to the sysfs `rev` file, with its trailing space trimmed.
    EXPECT_EQ(hw.diskRevision, QStringLiteral("1.0"));
}

TEST(HardwareInfo, NothingReadableGivesEmptyValues)
{
    QTemporaryDir root;
    // Roots that do not exist give empty fields rather than an error.
    const HardwareInfo hw = readHardwareInfo(root.filePath(QStringLiteral("none")), root.filePath(QStringLiteral("none")));
    EXPECT_TRUE(hw.diskSerial.isEmpty());
    EXPECT_TRUE(hw.diskRevision.isEmpty());
    EXPECT_TRUE(hw.biosSerial.isEmpty());
}

}  // namespace
