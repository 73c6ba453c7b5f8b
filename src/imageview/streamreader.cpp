/*
 * Wraps a QIODevice with exact big-endian reads. Every fixed-size read goes through read, which
 * refuses a length beyond the known end before touching the device and records ReadError in
 * m_error when any read comes up short. remaining tells a random-access device, which has a byte
 * count, from a sequential one, which gives -1, and both read and skip pick their path by it.
 */
#include "imageview/streamreader.h"

#include <QtEndian>

#include <vector>

bool StreamReader::read(void *buffer, qint64 size)
{
    if (size <= 0)
        return size == 0;
    const qint64 left = remaining();
    // On a sequential device left is -1, so this check is passed over and only the device's own
    // count catches a file that ends early.
    if (left >= 0 && size > left) {
        m_error = ImageLoadError::ReadError;
        return false;
    }
    if (m_device->read(static_cast<char *>(buffer), size) != size) {
        m_error = ImageLoadError::ReadError;
        return false;
    }
    return true;
}

qint64 StreamReader::readSome(void *buffer, qint64 size)
{
    const qint64 got = m_device->read(static_cast<char *>(buffer), size);
    if (got < 0)
        m_error = ImageLoadError::ReadError;
    return got;
}

bool StreamReader::readU16(quint16 *value)
{
    uchar raw[2];
    if (!read(raw, 2))
        return false;
    *value = qFromBigEndian<quint16>(raw);
    return true;
}

bool StreamReader::readU32(quint32 *value)
{
    uchar raw[4];
    if (!read(raw, 4))
        return false;
    *value = qFromBigEndian<quint32>(raw);
    return true;
}

bool StreamReader::readU64(quint64 *value)
{
    uchar raw[8];
    if (!read(raw, 8))
        return false;
    *value = qFromBigEndian<quint64>(raw);
    return true;
}

bool StreamReader::skip(quint64 size)
{
    if (size == 0)
        return true;
    const qint64 left = remaining();
    if (left >= 0) {
        if (size > quint64(left) || !m_device->seek(m_device->pos() + qint64(size))) {
            m_error = ImageLoadError::ReadError;
            return false;
        }
        return true;
    }
    // A sequential device cannot seek, so the bytes are read and dropped in 64 KiB chunks:
    // skipping 100000 bytes takes one full chunk and then 34464 bytes.
    std::vector<char> scratch(64 * 1024);
    while (size > 0) {
        const qint64 chunk = qint64(std::min<quint64>(size, scratch.size()));
        if (m_device->read(scratch.data(), chunk) != chunk) {
            m_error = ImageLoadError::ReadError;
            return false;
        }
        size -= quint64(chunk);
    }
    return true;
}

qint64 StreamReader::remaining() const
{
    if (m_device->isSequential())
        return -1;
    return m_device->size() - m_device->pos();
}
