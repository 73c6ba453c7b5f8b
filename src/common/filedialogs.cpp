/*
 * Converts "description|patterns" filters into Qt name filters and runs a QFileDialog, or hands
 * the options to a test answerer when one is set. Both paths clamp the 1-based filter index into
 * the list and pass an accepted name through WithDefaultExtension. ParseFilter is the shared
 * reader: QtNameFilters, FilterPatterns and FilterExtension all index its pairs, so their 1-based
 * indexes match the dialog's list. The read-only box exists only in Qt's own dialog, which is
 * forced when the box is asked for.
 */
#include "common/filedialogs.h"

#include "common/translator.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

namespace {

// One answerer serves the whole process; an empty std::function means the real dialog is shown.
FileDialogAnswerer &Answerer()
{
    static FileDialogAnswerer answerer;
    return answerer;
}

struct FilterItem {
    QString description;
    QString patterns;
};

QList<FilterItem> ParseFilter(const QString &filter)
{
    QList<FilterItem> items;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are taken two by two, and a trailing description without patterns is dropped:
    // "A|*.a|B" gives one entry.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        items << FilterItem{parts[i], parts[i + 1]};
    return items;
}

// "*.jpg;*.jpeg" as Qt wants it ("*.jpg *.jpeg"); "*.*" means every file, as "*" does for Qt.
QString QtPatterns(const QString &patterns)
{
    QStringList list;
    for (const QString &p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = p.trimmed();
        list << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    return list.join(QLatin1Char(' '));
}

// A typed name without extension gets the default one: always when saving,
// when opening only if the name as typed does not exist.
QString WithDefaultExtension(const FileDialogOptions &options, const QString &fileName)
{
    if (fileName.isEmpty() || options.defaultExtension.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // When opening, "notes" that exists on disk stays "notes". When saving, it becomes "notes.rtf"
    // for the default extension "rtf".
    if (options.mode == FileDialogOptions::Open && QFileInfo::exists(fileName))
        return fileName;
    return fileName + QLatin1Char('.') + options.defaultExtension;
}

} // namespace

QStringList QtNameFilters(const QString &filter)
{
    QStringList filters;
    for (const FilterItem &item : ParseFilter(filter)) {
        QString description = item.description.trimmed();
        const QString bracketed = QStringLiteral("(") + item.patterns + QStringLiteral(")");
        // "Text (*.txt)" with patterns "*.txt" is cut to "Text", so the result shows the brackets
        // once: "Text (*.txt)".
        if (description.endsWith(bracketed))
            description = description.left(description.size() - bracketed.size()).trimmed();
        filters << description + QStringLiteral(" (") + QtPatterns(item.patterns) + QStringLiteral(")");
    }
    return filters;
}

QString FilterPatterns(const QString &filter, int filterIndex)
{
    const QList<FilterItem> items = ParseFilter(filter);
    // An index of 0, a negative one or one past the end gives an empty string.
    if (filterIndex < 1 || filterIndex > items.size())
        return QString();
    return items[filterIndex - 1].patterns;
}

QString FilterExtension(const QString &filter, int filterIndex)
{
    // For "*.rtf;*.txt" the first pattern "*.rtf" gives "rtf". "*.*" leaves "*", which is refused,
    // and "*" has no full stop, so both give empty.
    const QString first = FilterPatterns(filter, filterIndex).section(QLatin1Char(';'), 0, 0).trimmed();
    const qsizetype dot = first.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString ext = first.mid(dot + 1);
    if (ext.isEmpty() || ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')))
        return QString();
    return ext;
}

void SetFileDialogAnswerer(FileDialogAnswerer answerer)
{
    Answerer() = std::move(answerer);
}

FileDialogResult ShowFileDialog(const FileDialogOptions &options, QWidget *parent)
{
    const QStringList nameFilters = QtNameFilters(options.filter);
    // With three filters, an index of 5 becomes 3. With no filters it becomes 1, and it is then
    // used only to fill the result.
    const int index = std::clamp(options.filterIndex, 1, std::max<int>(1, int(nameFilters.size())));

    if (Answerer()) {
        FileDialogOptions asked = options;
        // The answerer sees the clamped index, not the caller's.
        asked.filterIndex = index;
        FileDialogResult result = Answerer()(asked);
        // As with the real dialog, only an accepted name gets the default extension.
        if (result.accepted)
            result.fileName = WithDefaultExtension(options, result.fileName);
        return result;
    }

    QFileDialog dialog(parent, options.caption, options.directory);
    dialog.setAcceptMode(options.mode == FileDialogOptions::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(options.mode == FileDialogOptions::Open && options.fileMustExist ? QFileDialog::ExistingFile
                                                                                        : QFileDialog::AnyFile);
    if (!options.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        dialog.selectNameFilter(nameFilters[index - 1]);
    }
    if (options.mode == FileDialogOptions::Save && !options.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(options.defaultExtension);
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);

    // The platform dialogs have no read-only box; Qt's own dialog gets one below its fields.
    QCheckBox *readOnly = nullptr;
    if (options.showReadOnly) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // If the dialog's layout is not a grid, no box is added and the result's readOnly stays
        // false.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
            readOnly = new QCheckBox(_("Open as &read-only"), &dialog);
            readOnly->setObjectName(QStringLiteral("ReadOnlyCheck"));
            // The box goes into a new row under the last one and spans every column.
            grid->addWidget(readOnly, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }

    FileDialogResult result;
    // Cancelling returns the default result, with accepted false and filterIndex 1.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.accepted = true;
    result.fileName = WithDefaultExtension(options, dialog.selectedFiles().constFirst());
    const int chosen = int(nameFilters.indexOf(dialog.selectedNameFilter()));
    // If the chosen filter text is not among ours, the index that was shown is returned.
    result.filterIndex = chosen >= 0 ? chosen + 1 : index;
    result.readOnly = readOnly && readOnly->isChecked();
    return result;
}
