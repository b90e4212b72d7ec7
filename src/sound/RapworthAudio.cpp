/*
 * Plays typewriter key sounds: each key event maps to a sample kind, buffers of that kind are
 * taken in turn from a bank loaded once per sound set, and each sound goes to the next output
 * voice in rotation. The output is started when needed and paused by a single-shot idle timer
 * after the last sound. A preview is a list of steps, each played on a timeout of the preview
 * timer; a key press or stopAll cancels it. After the first successful start, device changes close
 * the output so the next start opens it anew.
 */
#include "RapworthAudio.h"

#include "PushAudioOutput.h"
#include "RapworthSampleTable.h"
#include "SecureInput.h"
#include "SoundFile.h"

#include <QCoreApplication>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

RapworthAudio::RapworthAudio(std::unique_ptr<AudioOutput> output, QObject *parent)
    : QObject(parent)
    , m_output(std::move(output))
    , m_idlePauseTimer(new QTimer(this))
    , m_previewTimer(new QTimer(this))
{
    // With no output passed in, the pushing output is created and device watching is marked off,
    // so startOutput begins it once the output first opens.
    if (!m_output) {
        m_output = std::make_unique<PushAudioOutput>(voiceCount);
        m_watchesDevices = false;
    }
    m_idlePauseTimer->setSingleShot(true);
    m_idlePauseTimer->setTimerType(Qt::CoarseTimer);
    // Idle pausing tolerates coarse timing; the preview uses a precise timer because its rhythm is
    // audible.
    m_idlePauseTimer->setInterval(idlePauseMs);
    connect(m_idlePauseTimer, &QTimer::timeout, this, &RapworthAudio::idlePause);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setTimerType(Qt::PreciseTimer);
    // Each timeout advances to the next step and plays it; runPreviewStep ends the preview after
    // the last step.
    connect(m_previewTimer, &QTimer::timeout, this, [this] {
        ++m_previewStep;
        runPreviewStep();
    });
}

RapworthAudio::~RapworthAudio() = default;

RapworthAudio &RapworthAudio::shared()
{
    // QPointer turns null when the instance is destroyed, so the next call builds a new one owned
    // by the application object.
    static QPointer<RapworthAudio> instance;
    if (!instance)
        instance = new RapworthAudio(nullptr, QCoreApplication::instance());
    return *instance;
}

// Volume is squared: 0.5 gives 0.25 and 1 gives 1; values outside 0 to 1 are clamped first, and
// NaN or infinity gives silence.
float RapworthAudio::gainFor(double volume)
{
    if (!std::isfinite(volume))
        return 0;
    const double clamped = std::clamp(volume, 0.0, 1.0);
    return float(clamped * clamped);
}

int RapworthAudio::kindFor(const InkKeyEvent &event, TypewriterSound set)
{
    // A key release sounds only in the classic set; -1 means no sound. A press uses the heavy
    // sample for heavy keys and the down sample otherwise.
    if (event.phase == InkKeyEvent::Phase::up)
        return set == TypewriterSound::classic ? int(RapworthSampleKind::up) : -1;
    return int(event.isHeavy() ? RapworthSampleKind::heavy : RapworthSampleKind::down);
}

void RapworthAudio::play(const InkKeyEvent &event, TypewriterSound set, double volume)
{
    // Key sounds stay silent while secure input is active.
    if (SecureInput::isActive())
        return;
    // A real keystroke cancels a running preview before its own sound.
    stopPreview();
    const int kind = kindFor(event, set);
    if (kind >= 0)
        playSample(RapworthSampleKind(kind), set, volume);
}

void RapworthAudio::playSample(RapworthSampleKind kind, TypewriterSound set, double volume)
{
    const QList<SoundBuffer> &buffers = bank(set)[std::size_t(kind)];
    if (buffers.isEmpty())
        return;
    // If the output cannot start, this key stays silent; the next key tries again.
    if (!m_output->isRunning() && !startOutput())
        return;
    // Each kind rotates through its buffers: with 3 buffers, next goes 0, 1, 2 and then wraps to
    // 0; taking the remainder first also copes with a bank reloaded with fewer buffers.
    int &next = m_nextSample[std::size_t(kind)];
    const int index = next % int(buffers.size());
    next = index + 1;
    const int voice = m_nextVoice;
    // Voices rotate so that quick keystrokes overlap; a reused voice cuts off what it still
    // played.
    m_nextVoice = (m_nextVoice + 1) % m_output->voiceCount();
    m_output->play(voice, buffers[index], gainFor(volume));
    // During a preview the idle pause is not scheduled; runPreviewStep pauses the output once the
    // last step has played.
    if (!isPreviewing())
        scheduleIdlePause();
}

const QList<SoundBuffer> &RapworthAudio::samples(TypewriterSound set, RapworthSampleKind kind)
{
    return bank(set)[std::size_t(kind)];
}

const RapworthAudio::Bank &RapworthAudio::bank(TypewriterSound set)
{
    // Banks are cached per set and loaded on first use.
    auto found = m_banks.find(set);
    if (found == m_banks.end())
        found = m_banks.insert(set, loadBank(set));
    return *found;
}

RapworthAudio::Bank RapworthAudio::loadBank(TypewriterSound set) const
{
    Bank bank;
    if (!RapworthSampleTable::hasRanges(set))
        return bank;
    const std::unique_ptr<SoundFile> file
        = SoundFile::open(m_recordingFolder + QLatin1Char('/') + RapworthSampleTable::recordingName(set));
    // The bank stays empty unless the table has ranges for the set and the file opens as mono at
    // the table's sample rate.
    if (!file || file->sampleRate() != RapworthSampleTable::sampleRate || file->channels() != 1)
        return bank;
    for (int kind = 0; kind < rapworthSampleKindCount; ++kind) {
        for (const RapworthFrameRange &range : RapworthSampleTable::ranges(set, RapworthSampleKind(kind))) {
            // Ranges that read as an empty buffer are skipped, so a kind may end up with fewer
            // buffers than ranges, or none.
            if (SoundBuffer buffer = file->read(range.start, range.length))
                bank[std::size_t(kind)].append(std::move(buffer));
        }
    }
    return bank;
}

void RapworthAudio::setRecordingFolder(const QString &folder)
{
    m_recordingFolder = folder;
    // Cached banks are dropped so that each set loads again from the new folder.
    m_banks.clear();
}

void RapworthAudio::scheduleIdlePause()
{
    m_idlePauseTimer->start();
}

bool RapworthAudio::isIdlePauseScheduled() const
{
    return m_idlePauseTimer->isActive();
}

void RapworthAudio::setIdlePauseInterval(int ms)
{
    m_idlePauseTimer->setInterval(ms);
}

void RapworthAudio::idlePause()
{
    // The idle pause is ignored while a preview is playing.
    if (isPreviewing())
        return;
    m_output->stopVoices();
    m_output->pause();
}

void RapworthAudio::warmUp(TypewriterSound set)
{
    // Loads the set's bank and opens the output ahead of the first key, then schedules the idle
    // pause so an unused output does not stay running.
    bank(set);
    if (m_output->isRunning() || !startOutput())
        return;
    scheduleIdlePause();
}

bool RapworthAudio::startOutput()
{
    if (!m_output->start())
        return false;
    // Devices are watched only once an output opened: asking Qt about devices while no sound
    // server runs would leave its PulseAudio back-end disconnected for good.
    if (!m_watchesDevices) {
        m_watchesDevices = true;
        // The device watcher is owned by this object and is created only once.
        auto *devices = new QMediaDevices(this);
        connect(
            devices, &QMediaDevices::audioOutputsChanged, this, &RapworthAudio::handleConfigurationChange);
    }
    return true;
}

void RapworthAudio::handleConfigurationChange()
{
    // The idle timer is stopped, voices are cut and the output is closed; the voice rotation
    // starts again at 0 after the next start.
    m_idlePauseTimer->stop();
    m_output->stopVoices();
    m_output->reset();
    m_nextVoice = 0;
}

void RapworthAudio::preview(TypewriterSound set, double volume)
{
    // Stops every sound and any earlier preview before building the new steps.
    stopAll();
    m_previewSteps.clear();
    const QList<RapworthSampleKind> strokes {RapworthSampleKind::down, RapworthSampleKind::down,
        RapworthSampleKind::down, RapworthSampleKind::heavy};
    // Three down strokes and a heavy one: classic follows each with a release, giving 8 steps;
    // other sets give 4.
    for (RapworthSampleKind kind : strokes) {
        if (set == TypewriterSound::classic) {
            m_previewSteps.append({kind, set, previewReleaseWaitMs});
            m_previewSteps.append({RapworthSampleKind::up, TypewriterSound::classic, previewStrokeWaitMs});
        } else {
            m_previewSteps.append({kind, set, previewStrokeWaitMs});
        }
    }
    m_previewVolume = volume;
    m_previewStep = 0;
    runPreviewStep();
}

void RapworthAudio::runPreviewStep()
{
    // A negative step means no preview is running, so a late timeout does nothing.
    if (m_previewStep < 0)
        return;
    if (m_previewStep >= m_previewSteps.size()) {
        m_previewStep = -1;
        // The finished preview pauses the output at once instead of waiting for the idle timer.
        m_output->pause();
        return;
    }
    const PreviewStep &step = m_previewSteps[m_previewStep];
    playSample(step.kind, step.set, m_previewVolume);
    // The timer waits for this step's own delay before the next one.
    m_previewTimer->start(step.waitAfterMs);
}

void RapworthAudio::stopPreview()
{
    if (!isPreviewing())
        return;
    m_previewTimer->stop();
    m_previewStep = -1;
    // Only the voices are cut; the output keeps running until the idle pause or stopAll.
    m_output->stopVoices();
}

void RapworthAudio::stopAll()
{
    m_idlePauseTimer->stop();
    stopPreview();
    m_output->stopVoices();
    m_output->pause();
}
