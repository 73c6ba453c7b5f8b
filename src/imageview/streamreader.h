#pragma once
#include "imageview/imageformats.h"

#include <QIODevice>

// Big-endian reads from a device for the hand-written decoders. Every read is exact:
// a file that ends early gives ReadError, and lengths beyond the file's end are
// refused before anything is allocated for them.
class StreamReader {
public:
    explicit StreamReader(QIODevice *device) : m_device(device) {}

    bool read(void *buffer, qint64 size);
    // Up to size bytes; 0 at the end, -1 on a device error.
    qint64 readSome(void *buffer, qint64 size);
    bool readU16(quint16 *value);
    bool readU32(quint32 *value);
    bool readU64(quint64 *value);
    bool skip(quint64 size);
    // Bytes left before the end, or -1 for a sequential device.
    qint64 remaining() const;
    ImageLoadError error() const { return m_error; }

private:
    QIODevice *m_device;
    ImageLoadError m_error = ImageLoadError::None;
};
