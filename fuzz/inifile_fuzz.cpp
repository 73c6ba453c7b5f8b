// libFuzzer target: the configuration file reader must load any bytes, and what
// it writes back must load to the same sections, keys and values.
#include "settings/inifile.h"
#include "settings/inistorage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    IniFile ini;
    ini.loadFromData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QByteArray written = ini.toData();
    IniFile again;
    again.loadFromData(written);
    if (again.sections() != ini.sections())
        std::abort();
    for (const QString &section : ini.sections()) {
        if (again.keys(section) != ini.keys(section))
            std::abort();
        for (const QString &key : ini.keys(section)) {
            if (again.value(section, key) != ini.value(section, key))
                std::abort();
        }
    }
    IniStorage storage;
    storage.file().loadFromData(written);
    storage.readList(QStringLiteral("TMainForm\\Projects"));
    storage.writeList(QStringLiteral("TMainForm\\Projects"), {QStringLiteral("A")});
    storage.eraseSection(QStringLiteral("TMainForm\\Projects"), true);
    return 0;
}
