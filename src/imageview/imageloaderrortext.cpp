/*
 * Turns ImageLoadError values into the translated texts that the image-opening message box shows.
 * Fixed messages come straight from the catalogue, while TooLarge and PngError splice in the
 * detail. MissingImageText fills a two-place template by position.
 */
#include "imageview/imagebuffer.h"
#include "imageview/imageformats.h"

#include "common/translator.h"

QString ImageLoadErrorText(ImageLoadError error, const QString &detail)
{
    switch (error) {
    case ImageLoadError::None:
        return QString();
    case ImageLoadError::InvalidImage:
        return _("Unsupported (uncommon) image subformat or not a valid image.");
    case ImageLoadError::UnsupportedDepth:
        return _("Image uses unsupported (uncommon) color depth.");
    case ImageLoadError::ReadError:
        return _("EReadError: most likely this is an invalid image or uncommon image type");
    case ImageLoadError::OutOfMemory:
        return _("Can't load image most likely due to not enough available free memory.");
    case ImageLoadError::OutOfResources:
        return _("Can't load image probably due to running out of resources.");
    // Gives the refusal text, with the size when it is known, followed by a line stating the
    // limits. MaxImageBytes >> 20 gives whole MiB, rounded down, and both %1 places take
    // MaxImageSide.
    case ImageLoadError::TooLarge:
        // Not a lack of memory: the program refuses pictures beyond its size limit.
        return (detail.isEmpty() ? _("The image is too large to be shown.")
                                 : _("The image is too large to be shown (%s pixels).").replace(QLatin1String("%s"), detail)) +
               QLatin1Char('\n') +
               _("Images of up to %1 x %1 pixels and %2 MiB are shown.")
                   .arg(MaxImageSide)
                   .arg(MaxImageBytes >> 20);
    case ImageLoadError::Truncated:
        return _("The file is cut off: it ends before the picture does (an interrupted copy or download?).");
    case ImageLoadError::PngError:
        // The message is a C-style format; only %s is filled in.
        return _("Invalid PNG image (%s).").replace(QLatin1String("%s"), detail);
    }
    // Reached only for a value outside the enumerators, since every one has a case above.
    return QString();
}

QString MissingImageText(const QString &file)
{
    // The catalogue's text has two %s places: the file, then the reason.
    QString text = _("Cannot load image %s.\n%s");
    const int first = text.indexOf(QLatin1String("%s"));
    if (first >= 0)
        text.replace(first, 2, file);
    // The second search starts after the inserted file name, so a "%s" inside the file name is not
    // taken for the reason's place.
    const int second = text.indexOf(QLatin1String("%s"), first < 0 ? 0 : first + int(file.size()));
    if (second >= 0)
        text.replace(second, 2, _("It doesn't exist or the filename contains multibyte unicode characters!"));
    return text;
}
