#pragma once
// The room window's sounds ("sounds/<file>" of the program's assets). Every WAV file
// gets one sound effect, loaded the first time it is asked for and played from memory
// after that; other formats go through one media player whose source is set again
// only when the file changes. Setting a media player's source builds a new decoding
// pipeline and waits for the sound system: done for every join of a busy room, that
// alone held the window for most of the time.

#include <QHash>
#include <QObject>
#include <QString>

class QAudioOutput;
class QMediaPlayer;
class QSoundEffect;

namespace tarnelo::room {

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject *parent = nullptr);
    ~SoundPlayer() override;

    // Plays a sound; whatever plays stops first. An empty, missing or outside name
    // only stops what plays.
    void play(const QString &file);
    // The file asked for last, or empty after a stop.
    QString playing() const { return m_playing; }

    // The effect of a WAV file once it has been asked for, else none.
    QSoundEffect *effect(const QString &file) const { return m_effects.value(file); }
    QMediaPlayer *mediaPlayer() const { return m_player; } // `mp1`, made at the first non-WAV sound
    // How many times a sound file was loaded (an effect made or the player's source set).
    int loads() const { return m_loads; }

private:
    void stopAll();

    QHash<QString, QSoundEffect *> m_effects;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audioOut = nullptr;
    QString m_playerFile;
    QString m_playing;
    int m_loads = 0;
};

} // namespace tarnelo::room
