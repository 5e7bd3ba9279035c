// Every picture and sound the client, the login window and the room directory load
// must be beside the programs after a build and must decode: a missing or broken
// file would only show up as an empty icon or a silent event at run time.
#include "session/assets.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

using namespace tarnelo;

namespace {

struct PictureSet {
    const char *pattern; // "%1" is replaced by each number first…last; no "%1": one file
    int first;
    int last;
    QSize size;
};

const PictureSet kPictures[] = {
    {"ua/%1.png", 0, 56, {40, 40}},
    {"ua/r.png", 0, 0, {16, 16}},
    {"ua/p.png", 0, 0, {16, 16}},
    {"ua/alert.png", 0, 0, {40, 40}},
    {"ua/in.png", 0, 0, {40, 40}},
    {"ua/out.png", 0, 0, {40, 40}},
    {"Smily/%1.gif", 1, 338, {28, 28}},
    {"icons/avatars/%1.png", 0, 56, {26, 26}},
    {"icons/login/%1.png", 0, 44, {28, 28}},
    {"icons/state/%1.png", 0, 14, {24, 24}},
    {"icons/badges/%1.png", 0, 1, {24, 24}},
    {"icons/rowbg/%1.png", 0, 4, {255, 41}},
    {"icons/userlist/separator.png", 0, 0, {215, 1}},
    {"icons/toolbar/%1.png", 0, 42, {24, 24}},
    {"icons/menu/%1.png", 0, 22, {28, 28}},
    {"icons/menu/check.png", 0, 0, {16, 16}},
    {"icons/menu/separator.png", 0, 0, {255, 3}},
    {"icons/alert/%1.png", 1, 5, {48, 48}},
    {"icons/caption/min.png", 0, 0, {16, 16}},
    {"icons/caption/max.png", 0, 0, {16, 16}},
    {"icons/caption/restore.png", 0, 0, {16, 16}},
    {"icons/caption/close.png", 0, 0, {16, 16}},
    {"icons/caption/min-white.png", 0, 0, {16, 16}},
    {"icons/caption/max-white.png", 0, 0, {16, 16}},
    {"icons/caption/restore-white.png", 0, 0, {16, 16}},
    {"icons/caption/close-white.png", 0, 0, {16, 16}},
    {"icons/picker/%1.png", 1, 5, {24, 24}},
    {"icons/picker/recent.png", 0, 0, {24, 24}},
    {"icons/rankcheck/%1.png", 0, 1, {18, 18}},
    {"icons/admin/granted.png", 0, 0, {16, 16}},
    {"icons/admin/denied.png", 0, 0, {16, 16}},
    {"icons/admin/locked.png", 0, 0, {16, 16}},
    {"icons/admin/unlocked.png", 0, 0, {16, 16}},
    {"icons/actions/%1.png", 0, 14, {16, 16}},
    {"icons/bantype/machine-%1.png", 0, 1, {32, 32}},
    {"icons/bantype/ip-%1.png", 0, 1, {32, 32}},
    {"app/tarnelo.png", 0, 0, {128, 128}},
    {"app/roomlist.png", 0, 0, {128, 128}},
    {"login/title.png", 0, 0, {20, 20}},
    {"login/strip.png", 0, 0, {358, 30}},
    {"login/close.png", 0, 0, {16, 16}},
    {"login/close-hover.png", 0, 0, {16, 16}},
    {"login/prev.png", 0, 0, {16, 16}},
    {"login/next.png", 0, 0, {16, 16}},
    {"icons/webcam/normal.png", 0, 0, {20, 20}},
    {"icons/webcam/2x.png", 0, 0, {20, 20}},
    {"icons/webcam/3x.png", 0, 0, {20, 20}},
    {"icons/webcam/report.png", 0, 0, {20, 20}},
    {"icons/webcam/offline.png", 0, 0, {174, 144}},
    {"icons/textstyle/%1.png", 0, 1, {120, 64}},
    {"directory/networks/%1.png", 0, 23, {40, 40}},
    {"directory/tile/%1.png", 0, 3, {32, 32}},
    {"directory/tabs/home-%1.png", 0, 1, {48, 40}},
    {"directory/tabs/second-%1.png", 0, 1, {48, 40}},
    {"directory/tabs/fav-%1.png", 0, 1, {48, 40}},
    {"directory/menu.png", 0, 0, {24, 24}},
    {"directory/search.png", 0, 0, {20, 20}},
    {"directory/loading.gif", 0, 0, {64, 64}},
};

std::vector<QString> expand(const PictureSet &set)
{
    const QString pattern = QString::fromLatin1(set.pattern);
    if (!pattern.contains(QLatin1String("%1")))
        return {pattern};
    std::vector<QString> names;
    for (int n = set.first; n <= set.last; ++n)
        names.push_back(pattern.arg(n));
    return names;
}

TEST(AssetFiles, EveryPictureLoadsWithItsSize)
{
    int checked = 0;
    for (const PictureSet &set : kPictures) {
        for (const QString &name : expand(set)) {
            const QString path = assetPath(name);
            QImage image(path);
            ASSERT_FALSE(image.isNull()) << name.toStdString() << " missing or unreadable at " << path.toStdString();
            EXPECT_EQ(image.size(), set.size) << name.toStdString();
            ++checked;
        }
    }
    // 57 chat avatars + 338 emoticons alone make 395 pictures; the table is much larger.
    EXPECT_GT(checked, 395);
}

TEST(AssetFiles, PicturesHaveTransparentCornersWhereTheyAreIcons)
{
    // Icons are drawn over coloured rows, bubbles and tiles: their corners must be clear,
    // and the GIF emoticons must keep their transparent index.
    for (const QString &name :
         {QStringLiteral("Smily/1.gif"), QStringLiteral("Smily/338.gif"), QStringLiteral("icons/avatars/0.png"),
          QStringLiteral("icons/state/2.png"), QStringLiteral("icons/badges/1.png"), QStringLiteral("ua/in.png")}) {
        const QImage image = QImage(assetPath(name)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << name.toStdString();
        // and something is drawn in the middle
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0) << name.toStdString();
    }
}

TEST(AssetFiles, LoadingSpinnerIsAnimated)
{
    QImageReader reader(assetPath(QStringLiteral("directory/loading.gif")));
    ASSERT_TRUE(reader.canRead());
    EXPECT_TRUE(reader.supportsAnimation());
    EXPECT_GT(reader.imageCount(), 1);
}

QByteArray readAll(const QString &name)
{
    QFile file(assetPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

TEST(AssetFiles, WaveSoundsArePcmWithData)
{
    for (const char *name :
         {"sounds/add.wav", "sounds/leave.wav", "sounds/error.wav", "sounds/IM.wav", "sounds/talk.wav"}) {
        SCOPED_TRACE(name);
        const QByteArray data = readAll(QString::fromLatin1(name));
        ASSERT_GT(data.size(), 44);
        EXPECT_EQ(data.left(4), QByteArray("RIFF"));
        EXPECT_EQ(data.mid(8, 4), QByteArray("WAVE"));
        EXPECT_EQ(qFromLittleEndian<quint32>(data.constData() + 4), quint32(data.size() - 8));
        // walk the chunks: a PCM "fmt " chunk and a non-empty "data" chunk that fits the file
        bool pcm = false;
        quint32 dataBytes = 0;
        qsizetype at = 12;
        while (at + 8 <= data.size()) {
            const QByteArray id = data.mid(at, 4);
            const quint32 len = qFromLittleEndian<quint32>(data.constData() + at + 4);
            ASSERT_LE(at + 8 + qsizetype(len), data.size()) << id.toStdString();
            if (id == "fmt ")
                pcm = qFromLittleEndian<quint16>(data.constData() + at + 8) == 1;
            else if (id == "data")
                dataBytes = len;
            at += 8 + len + (len & 1);
        }
        EXPECT_TRUE(pcm);
        EXPECT_GT(dataBytes, 2000u); // at least a few hundredths of a second of sound
    }
}

TEST(AssetFiles, MentionSoundIsMpegAudio)
{
    QByteArray data = readAll(QStringLiteral("sounds/mention.mp3"));
    ASSERT_GT(data.size(), 1000);
    if (data.startsWith("ID3")) {
        // skip the tag: its size is four 7-bit bytes after the 6-byte header
        const auto b = [&](int i) { return quint32(quint8(data.at(i))) & 0x7f; };
        data = data.mid(10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9)));
    }
    ASSERT_GE(data.size(), 2);
    EXPECT_EQ(quint8(data.at(0)), 0xff);
    EXPECT_EQ(quint8(data.at(1)) & 0xe0, 0xe0) << "no MPEG frame sync";
}

} // namespace
