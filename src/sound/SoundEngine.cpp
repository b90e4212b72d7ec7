/*
 * Plays one sound file per stroke sample for a chosen set, through an audio output with five
 * voices reserved per sample name. prepare opens each file of a set once per player, keeps players
 * whose file is 48 kHz, decodes and has a voice, and caches the bank per set even when incomplete.
 * play prepares lazily, picks the stroke's sample, takes its players in turn and starts the output
 * when needed.
 */
#include "SoundEngine.h"

#include "PushAudioOutput.h"
#include "RapworthSampleTable.h"
#include "SoundFile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

const QStringList &SoundEngine::sampleNames()
{
    static const QStringList names {QStringLiteral("key-1"), QStringLiteral("key-2"), QStringLiteral("key-3"),
        QStringLiteral("space"), QStringLiteral("return"), QStringLiteral("erase")};
    return names;
}

SoundEngine::SoundEngine(std::unique_ptr<AudioOutput> output, QObject *parent)
    : QObject(parent)
    , m_output(std::move(output))
{
    // Six names × five players gives 30 voices, one for each player position.
    if (!m_output)
        m_output = std::make_unique<PushAudioOutput>(int(sampleNames().size()) * playersPerSample);
}

SoundEngine::~SoundEngine() = default;

SoundEngine &SoundEngine::shared()
{
    // QPointer turns null when the application object destroys the instance, so a later call makes
    // a new one.
    static QPointer<SoundEngine> instance;
    if (!instance)
        instance = new SoundEngine(nullptr, QCoreApplication::instance());
    return *instance;
}

QString SoundEngine::fileName(const QString &sample, TypewriterSound set)
{
    if (set == TypewriterSound::classic)
        return sample + QStringLiteral(".wav");
    return rawValue(set) + QLatin1Char('-') + sample + QStringLiteral(".wav");
}

QString SoundEngine::sampleFor(StrokeKind stroke)
{
    switch (stroke) {
    case StrokeKind::space:
        return QStringLiteral("space");
    case StrokeKind::carriage:
        return QStringLiteral("return");
    case StrokeKind::erase:
        return QStringLiteral("erase");
    case StrokeKind::key:
    case StrokeKind::navigation:
        break;
    }
    // bounded(3) yields 0, 1 or 2, so key and navigation strokes draw key-1, key-2 or key-3.
    return sampleNames().at(int(QRandomGenerator::global()->bounded(3)));
}

bool SoundEngine::prepare(TypewriterSound set)
{
    // A cached bank is never rebuilt, so a set that loaded only some files keeps just those
    // players.
    if (const auto found = m_banks.constFind(set); found != m_banks.constEnd())
        return found->voices.size() == sampleNames().size();
    VoiceBank bank;
    for (int name = 0; name < sampleNames().size(); ++name) {
        const QString &sample = sampleNames()[name];
        QList<Player> players;
        // The same file is opened and decoded once per player, so a set costs up to 30 opens, each
        // attempt counted in m_filesOpened.
        for (int i = 0; i < playersPerSample; ++i) {
            ++m_filesOpened;
            const std::unique_ptr<SoundFile> file
                = SoundFile::open(m_folder + QLatin1Char('/') + fileName(sample, set));
            if (!file || file->sampleRate() != RapworthSampleTable::sampleRate)
                continue;
            SoundBuffer buffer = file->readAll();
            // The voice follows from position: sample 2, player 3 is voice 2 × 5 + 3 = 13; a
            // player whose voice the output lacks is dropped.
            const int voice = name * playersPerSample + i;
            if (buffer && voice < m_output->voiceCount())
                players.append(Player {voice, std::move(buffer)});
        }
        // Samples without any player are left out of the bank, so no stored list is ever empty.
        if (!players.isEmpty())
            bank.voices.insert(sample, players);
    }
    const bool complete = bank.voices.size() == sampleNames().size();
    // Stored even when incomplete, so missing files are not opened again on every stroke.
    m_banks.insert(set, std::move(bank));
    return complete;
}

bool SoundEngine::play(StrokeKind stroke, double volume, TypewriterSound set)
{
    // Any stroke ends a preview by advancing the generation.
    stopPreview();
    // NaN, infinite, zero or negative volume plays nothing; volumes above 1 are capped at 1.
    if (!std::isfinite(volume) || volume <= 0)
        return false;
    const float gain = float(std::min(volume, 1.0));
    prepare(set);
    VoiceBank &bank = m_banks[set];
    const QString sample = sampleFor(stroke);
    const auto players = bank.voices.constFind(sample);
    if (players == bank.voices.constEnd())
        return false;
    const int n = int(players->size());
    // Players rotate per sample: with three of them the picks run 0, 1, 2, 0, and n is at least 1
    // because empty lists are never stored.
    const int i = bank.offsets.value(sample, 0) % n;
    bank.offsets[sample] = (i + 1) % n;
    // The offset has already advanced, so a failed start still moves on to the next player for the
    // next stroke.
    if (!m_output->isRunning() && !m_output->start())
        return false;
    const Player &player = (*players)[i];
    m_output->play(player.voice, player.buffer, gain);
    return true;
}

void SoundEngine::stopPreview()
{
    ++m_previewGeneration;
}
