// libFuzzer target: the recovery-file reader must refuse or read any bytes; what
// it reads must be written back to the same record, and the text it holds goes
// through the RTF reader as a restore would.
#include "editor/recoveryfile.h"
#include "editor/rtfreader.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Most inputs get the header, so that the fuzzer spends its time past it.
    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (size > 0 && data[0] == 'Q')
        input = "Quillora recovery 1\ndocument=/a%20b.rtf\nsaved=2026-01-01T00:00:00.000Z\n" + input.mid(1);
    const std::optional<RecoveryRecord> record = Recovery::Decode(input);
    if (!record)
        return 0;
    const std::optional<RecoveryRecord> again = Recovery::Decode(Recovery::Encode(*record));
    if (!again || again->documentPath != record->documentPath || again->savedAt != record->savedAt ||
        again->rtf != record->rtf || again->pid != record->pid)
        std::abort();
    QTextDocument document;
    RtfReader().read(record->rtf, &document);
    return 0;
}
