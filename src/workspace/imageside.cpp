#include "workspace/imageside.h"

#include "imageview/imagelist.h"
#include "common/fileutil.h"

#include <QFileInfo>
#include <QRegularExpression>

bool IsImageFileName(const QString &fileName)
{
    const QString extension = FileExtension(fileName);
    if (extension == QLatin1String("pdf") || extension == QLatin1String("png") || extension == QLatin1String("gif"))
        return true;
    if (extension.isEmpty())
        return false;
    const QString name = QStringLiteral("x.") + extension;
    for (const QString &mask : ImageFileMasks(false)) {
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask),
                                         QRegularExpression::CaseInsensitiveOption);
        if (pattern.match(name).hasMatch())
            return true;
    }
    return false;
}
