/*
 * Decides by extension alone whether the image side accepts a file: a pdf or any readable image
 * format.
 */
#include "workspace/imageside.h"

#include "common/fileutil.h"
#include "imageview/imageformats.h"

bool IsImageFileName(const QString &fileName)
{
    const QString extension = FileExtension(fileName);
    return extension == QLatin1String("pdf") || ReadableImageExtensions().contains(extension);
}
