#pragma once
// What the main window asks of the image side (the image list and the image
// pane commands): opening an image, reopening the remembered one at start, and
// the image selection that the Copy command copies while the view has the focus.
#include <QString>

class TImageSide {
public:
    virtual ~TImageSide() = default;
    // Opens an image file (or the pages of a pdf); false when it was not shown.
    virtual bool OpenImageByPath(const QString &path) = 0;
    // Reopens the image of the last session at the given page.
    virtual void OpenRememberedImage(const QString &path, int page) = 0;
    // The view has the focus and is in selection mode: Copy works on the image.
    virtual bool ImageCopyActive() const { return false; }
    // The view has the focus, is in selection mode and has a selection.
    virtual bool CanCopySelection() const { return false; }
    virtual void CopySelection() {}
};

// A file the image side opens: any extension the image readers take, or a pdf
// (by extension, letter case ignored).
bool IsImageFileName(const QString &fileName);
