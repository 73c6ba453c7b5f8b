/*
 * Reads nothing from the device and always returns a result whose error is InvalidImage.
 */
#include "imageview/metafiledecoder.h"

ImageLoadResult ReadMetafile(QIODevice *)
{
    ImageLoadResult result;
    result.error = ImageLoadError::InvalidImage;
    return result;
}
