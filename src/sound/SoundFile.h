#pragma once

#include "SoundBuffer.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

typedef struct sf_private_tag SNDFILE;

/// A sound file (CAF, WAV, anything libsndfile reads) opened from a path or a Qt resource, read
/// a range at a time into float frames.
class SoundFile {
public:
    /// The file at `path` (":/..." for a resource), or null when it is missing or unreadable.
    static std::unique_ptr<SoundFile> open(const QString &path);
    ~SoundFile();
    SoundFile(const SoundFile &) = delete;
    SoundFile &operator=(const SoundFile &) = delete;

    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    std::int64_t frames() const { return m_frames; }

    /// The frames [start, start + length), or null when the range lies past the end, the seek
    /// lands anywhere but `start` or the read comes up short: a partial sample is no sample.
    SoundBuffer read(std::int64_t start, std::int64_t length);
    SoundBuffer readAll() { return read(0, m_frames); }

    // libsndfile's virtual I/O reads the file from memory through these.
    std::int64_t ioLength() const { return m_bytes.size(); }
    std::int64_t ioSeek(std::int64_t offset, int whence);
    std::int64_t ioRead(void *into, std::int64_t count);
    std::int64_t ioTell() const { return m_position; }

private:
    SoundFile() = default;

    QByteArray m_bytes;
    std::int64_t m_position = 0;
    SNDFILE *m_file = nullptr;
    int m_sampleRate = 0;
    int m_channels = 0;
    std::int64_t m_frames = 0;
};
