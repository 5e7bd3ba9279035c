/*
 * Plays the room's sounds from the assets' sounds folder, always stopping whatever plays first.
 * Each WAV file gets its own QSoundEffect, made on first request and kept in m_effects. Other
 * files share one QMediaPlayer, made on first use, whose source changes only when the name differs
 * from m_playerFile; otherwise it rewinds. stopAll clears m_playing, so playing() is empty after
 * any rejected or missing name.
 */
#include "soundplayer.h"

#include "session/assets.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

namespace tarnelo::room {

SoundPlayer::SoundPlayer(QObject *parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::stopAll()
{
    for (QSoundEffect *effect : std::as_const(m_effects))
        if (effect->isPlaying())
            effect->stop();
    if (m_player && m_player->playbackState() != QMediaPlayer::StoppedState)
        m_player->stop();
    m_playing.clear();
}

void SoundPlayer::play(const QString &file)
{
    stopAll();
    // A name containing ".." is refused, so the path stays under sounds/.
    if (file.isEmpty() || file.contains(QLatin1String("..")))
        return;
    // A cached effect plays without checking the file on disk again.
    if (QSoundEffect *known = m_effects.value(file)) {
        m_playing = file;
        known->play();
        return;
    }
    const QString path = assetPath(QStringLiteral("sounds/") + file);
    if (!QFileInfo(path).isFile())
        return;
    m_playing = file;
    if (file.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
        // Loaded once, on the sound library's own thread; it plays as soon as it is
        // ready and from memory every time after.
        auto *effect = new QSoundEffect(this);
        effect->setObjectName(QStringLiteral("sound:") + file);
        ++m_loads;
        effect->setSource(QUrl::fromLocalFile(path));
        m_effects.insert(file, effect);
        effect->play();
        return;
    }
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_player->setObjectName(QStringLiteral("mp1"));
        m_audioOut = new QAudioOutput(m_player);
        m_player->setAudioOutput(m_audioOut);
    }
    // The same file twice rewinds instead of reloading: "a.mp3", "a.mp3", "b.mp3" counts two
    // loads.
    if (m_playerFile != file) {
        ++m_loads;
        m_playerFile = file;
        m_player->setSource(QUrl::fromLocalFile(path));
    } else {
        m_player->setPosition(0);
    }
    m_player->play();
}

} // namespace tarnelo::room
