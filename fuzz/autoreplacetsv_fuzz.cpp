// libFuzzer target: the tab-separated list reader must take any bytes; every line is
// an entry or refused, and the lines it names are in order.
#include "typingaids/autoreplacetsv.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const AutoReplaceTsv::TParsed parsed = AutoReplaceTsv::Parse(input);
    if (parsed.Entries.size() != parsed.EntryLines.size())
        std::abort();
    for (qsizetype i = 1; i < parsed.EntryLines.size(); ++i)
        if (parsed.EntryLines[i] <= parsed.EntryLines[i - 1])
            std::abort();
    for (const auto &entry : parsed.Entries)
        if (entry.first.isEmpty())
            std::abort();
    return 0;
}
