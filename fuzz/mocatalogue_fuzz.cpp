// libFuzzer target: the catalogue-header reader must refuse or read any bytes
// without reading outside them.
#include "common/mocatalogue.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // No copy: libFuzzer's buffer is exactly as long as the input, so AddressSanitizer
    // sees any read past it.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto fields = MoCatalogue::ReadHeader(input))
        (void)fields->value(QStringLiteral("PROJECT-ID-VERSION"));
    return 0;
}
