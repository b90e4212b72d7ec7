#pragma once

#include "AudioOutput.h"
#include "StrokeKind.h"
#include "TypewriterSound.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

/// The desk's per-stroke sound player, for hosts that pass no raw key events: one short sound
/// file per kind of stroke and set ("key-1".."key-3", "space", "return", "erase"), each with a
/// pool of five players used in turn. A player is a voice of the mixer, so strokes of one sample
/// overlap until the sixth cuts off the first. GUI thread only.
class SoundEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int playersPerSample = 5;
    static const QStringList &sampleNames();

    /// Plays through `output`, which needs a voice per player (sample names × five); without one,
    /// through a `PushAudioOutput` of that many voices.
    explicit SoundEngine(std::unique_ptr<AudioOutput> output = nullptr, QObject *parent = nullptr);
    ~SoundEngine() override;

    static SoundEngine &shared();

    /// Makes the set's players once; true when every sample has at least one.
    bool prepare(TypewriterSound set);
    /// Plays the stroke's sample; true when a player started.
    bool play(StrokeKind stroke, double volume, TypewriterSound set);
    /// Nothing starts a preview here (the sampler plays them); harmless when none runs.
    void stopPreview();

    /// "key-2" for classic, "soft-key-2" for soft, and so on, with ".wav".
    static QString fileName(const QString &sample, TypewriterSound set);
    /// The sample a stroke plays; letters and navigation take one of the three keys at random.
    static QString sampleFor(StrokeKind stroke);

    /// Where the sound files are read from; ":/sounds" unless changed (tests use their own).
    void setFolder(const QString &folder) { m_folder = folder; }
    /// How many sound files have been opened so far.
    int filesOpened() const { return m_filesOpened; }

private:
    struct Player {
        int voice;
        SoundBuffer buffer;
    };
    struct VoiceBank {
        QHash<QString, QList<Player>> voices;
        QHash<QString, int> offsets;
    };

    std::unique_ptr<AudioOutput> m_output;
    QHash<TypewriterSound, VoiceBank> m_banks;
    QString m_folder = QStringLiteral(":/sounds");
    int m_filesOpened = 0;
    quint64 m_previewGeneration = 0;
};
