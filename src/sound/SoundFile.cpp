/*
 * Reads a whole sound file into memory with QFile, so Qt resources open like files, and gives
 * libsndfile virtual I/O callbacks that seek and read inside those bytes. Each free function
 * routes its callback to the SoundFile passed as user data; writing always reports zero bytes.
 * read seeks to a frame range, decodes it as floats and keeps only the first channel.
 */
#include "SoundFile.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

SoundFile *self(void *data)
{
    return static_cast<SoundFile *>(data);
}

sf_count_t lengthOf(void *data)
{
    return self(data)->ioLength();
}

sf_count_t seekIn(sf_count_t offset, int whence, void *data)
{
    return self(data)->ioSeek(offset, whence);
}

sf_count_t readFrom(void *into, sf_count_t count, void *data)
{
    return self(data)->ioRead(into, count);
}

sf_count_t writeTo(const void *, sf_count_t, void *)
{
    return 0;
}

sf_count_t tellOf(void *data)
{
    return self(data)->ioTell();
}

} // namespace

std::unique_ptr<SoundFile> SoundFile::open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    std::unique_ptr<SoundFile> sound(new SoundFile);
    sound->m_bytes = file.readAll();
    // The SoundFile itself is the user data, so m_bytes must be filled before sf_open_virtual
    // begins reading through it.
    SF_VIRTUAL_IO io {lengthOf, seekIn, readFrom, writeTo, tellOf};
    SF_INFO info {};
    sound->m_file = sf_open_virtual(&io, SFM_READ, &info, sound.get());
    // On failure the unique_ptr destroys the half-built object, whose destructor closes m_file if
    // it was opened.
    if (!sound->m_file || info.channels <= 0 || info.samplerate <= 0 || info.frames < 0)
        return nullptr;
    sound->m_sampleRate = info.samplerate;
    sound->m_channels = info.channels;
    sound->m_frames = info.frames;
    return sound;
}

SoundFile::~SoundFile()
{
    if (m_file)
        sf_close(m_file);
}

std::int64_t SoundFile::ioSeek(std::int64_t offset, int whence)
{
    std::int64_t to = offset;
    if (whence == SEEK_CUR)
        to = m_position + offset;
    else if (whence == SEEK_END)
        to = m_bytes.size() + offset;
    // Seeking to exactly the end is allowed; a target before the start or past the end answers -1
    // and keeps the old position.
    if (to < 0 || to > m_bytes.size())
        return -1;
    m_position = to;
    return m_position;
}

std::int64_t SoundFile::ioRead(void *into, std::int64_t count)
{
    // Copies what remains, at most count bytes; a negative count or a position at the end gives 0
    // and copies nothing.
    const std::int64_t n
        = std::clamp<std::int64_t>(m_bytes.size() - m_position, 0, std::max<std::int64_t>(count, 0));
    std::memcpy(into, m_bytes.constData() + m_position, std::size_t(n));
    m_position += n;
    return n;
}

SoundBuffer SoundFile::read(std::int64_t start, std::int64_t length)
{
    // Comparing length with m_frames − start, not start + length with m_frames, keeps the check
    // from overflowing.
    if (!m_file || start < 0 || length <= 0 || start > m_frames || length > m_frames - start)
        return nullptr;
    if (sf_seek(m_file, start, SEEK_SET) != start)
        return nullptr;
    std::vector<float> interleaved(std::size_t(length * m_channels));
    if (sf_readf_float(m_file, interleaved.data(), length) != length)
        return nullptr;
    if (m_channels == 1)
        return std::make_shared<const std::vector<float>>(std::move(interleaved));
    std::vector<float> mono(static_cast<std::size_t>(length));
    for (std::int64_t i = 0; i < length; ++i)
        mono[std::size_t(i)] = interleaved[std::size_t(i * m_channels)];
    return std::make_shared<const std::vector<float>>(std::move(mono));
}
