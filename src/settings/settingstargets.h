#pragma once
#include <QString>

// What the settings manager needs of the image view, the editor and the
// auto-replacement store. The windows implement these; tests use small fakes.

struct ImageViewState {
    int CurrentPage = 1;
    int VertPos = 0;
    int HorPos = 0;
    int Zoom = 100;
    int Brightness = 100;
    bool Inverted = false;
    bool GreyScale = false;
    bool Sharpen = false;
    bool AutoContrast = false;
    int Rotation = 0;
};

// The settings pushed into the image view at every project load.
struct ImageViewSettings {
    bool RememberPictSettings = true;
    int DefVertPictPos = 0;
    bool IsLeftPage = true;
    int HorizontalPositioningType = 0;
    int HorStartPosLeft = 0;
    int HorStartPosRight = 0;
    bool AlternateLeftRightRotation = false;
    // Only meaningful (and only applied) while RememberPictSettings is set.
    int Zoom = 100;
    int Brightness = 100;
    bool PictInverted = false;
    bool GreyScale = false;
    bool Sharpen = false;
    bool AutoContrast = false;
    int ImageRotation = 0;
};

class ImageViewSettingsTarget {
public:
    virtual ~ImageViewSettingsTarget() = default;
    virtual ImageViewState CurrentImageState() const = 0;
    virtual void ApplyImageViewSettings(const ImageViewSettings &settings) = 0;
};

// Paragraph attributes in the units of the editor's paragraph interface.
struct ParagraphDefaults {
    int Alignment = 0;
    int LeftMargin = 0;
    int RightMargin = 0;
    int FirstLine = 0;
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int LineSpacingRule = 0;
    int LineSpacing = 0;
    bool operator==(const ParagraphDefaults &) const = default;
};

class EditorSettingsTarget {
public:
    virtual ~EditorSettingsTarget() = default;
    virtual int SelectionStart() const = 0;
    virtual ParagraphDefaults CurrentParagraph() const = 0;
    virtual void ApplyParagraph(const ParagraphDefaults &paragraph) = 0;
};

// The auto-replacement store as the settings see it (owned by the manager).
class AutoReplaceStoreHandle {
public:
    virtual ~AutoReplaceStoreHandle() = default;
    // Points the store at a database file; it may settle on another one (FileName()).
    virtual void SetFileName(const QString &fileName) = 0;
    virtual QString FileName() const = 0;
    virtual bool IsOpen() const = 0;
    virtual void SetActive(bool active) = 0;
    virtual void DeleteUnused(int weeks) = 0;
    virtual void DeleteNeverUsed(int weeks) = 0;
    virtual void SetResetUsageCount(bool reset) = 0;
};
