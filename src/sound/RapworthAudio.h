#pragma once

#include "AudioOutput.h"
#include "InkKeyEvent.h"
#include "RapworthSampleKind.h"
#include "TypewriterSound.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <memory>

class QTimer;

/// Plays recorded typewriter key sounds as the writer types: a sample cut from the set's recording
/// per key-down (heavier for Return, Space and the erase keys) and, with the classic set, per
/// key-up. Samples of a kind are taken in turn, and so are the eight voices, so that fast typing
/// overlaps and repeated keys do not sound identical. The output pauses after 8 idle seconds.
/// One shared instance per process; GUI thread only.
class RapworthAudio : public QObject {
    Q_OBJECT
public:
    static constexpr int voiceCount = 8;
    static constexpr int idlePauseMs = 8000;
    static constexpr int previewReleaseWaitMs = 70;
    static constexpr int previewStrokeWaitMs = 120;

    /// Plays through `output`; without one, through a `PushAudioOutput` of eight voices.
    explicit RapworthAudio(std::unique_ptr<AudioOutput> output = nullptr, QObject *parent = nullptr);
    ~RapworthAudio() override;

    /// The instance of the application, made on first use and destroyed with the application.
    static RapworthAudio &shared();

    void play(const InkKeyEvent &event, TypewriterSound set, double volume);
    /// Plays down, down, down, heavy (each followed by a release with the classic set).
    void preview(TypewriterSound set, double volume);
    void stopAll();
    void stopPreview();
    /// Opens the output ahead of the first key (a fresh sound server plays the first sound of
    /// a new stream about a second late) and decodes `set`'s samples, so that the first key
    /// only posts. Pauses again after the idle time.
    void warmUp(TypewriterSound set = TypewriterSound::classic);
    /// The output device changed: forget the voices; the next key opens the output anew.
    void handleConfigurationChange();

    /// Where the recordings are read from; ":/sounds" unless changed (tests use their own).
    void setRecordingFolder(const QString &folder);
    /// The decoded samples of a set and kind, loading the set on first use.
    const QList<SoundBuffer> &samples(TypewriterSound set, RapworthSampleKind kind);
    bool isPreviewing() const { return m_previewStep >= 0; }
    bool isIdlePauseScheduled() const;
    /// How long the output stays open without a key; `idlePauseMs` unless a test shortens it.
    void setIdlePauseInterval(int ms);

    /// The voice's gain for a volume: clamp(volume, 0, 1)², so that the slider feels even.
    static float gainFor(double volume);
    /// The kind a key event plays in a set, or none (-1) when the set has no such sound.
    static int kindFor(const InkKeyEvent &event, TypewriterSound set);

private:
    using Bank = std::array<QList<SoundBuffer>, rapworthSampleKindCount>;

    void playSample(RapworthSampleKind kind, TypewriterSound set, double volume);
    const Bank &bank(TypewriterSound set);
    Bank loadBank(TypewriterSound set) const;
    bool startOutput();
    void scheduleIdlePause();
    void idlePause();
    void runPreviewStep();

    struct PreviewStep {
        RapworthSampleKind kind;
        TypewriterSound set;
        int waitAfterMs;
    };

    std::unique_ptr<AudioOutput> m_output;
    bool m_watchesDevices = true; // an output handed in is watched by whoever made it
    int m_nextVoice = 0;
    QHash<TypewriterSound, Bank> m_banks;
    std::array<int, rapworthSampleKindCount> m_nextSample {};
    QString m_recordingFolder = QStringLiteral(":/sounds");
    QTimer *m_idlePauseTimer;
    QTimer *m_previewTimer;
    QList<PreviewStep> m_previewSteps;
    int m_previewStep = -1;
    double m_previewVolume = 0;
};
