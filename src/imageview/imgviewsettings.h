// Connects the settings manager to an image view: the stored settings are pushed into the
// view at every project load and the view's state is read back when the work state is saved.
#pragma once

#include "settings/settingstargets.h"

class TVylImgView;

class TImgViewSettingsAdapter : public ImageViewSettingsTarget
{
public:
    explicit TImgViewSettingsAdapter(TVylImgView &view) : m_view(view) {}

    ImageViewState CurrentImageState() const override;
    // The adjustment values are applied only while RememberPictSettings is set; the first
    // image loaded afterwards gets them through ApplyImageSettings.
    void ApplyImageViewSettings(const ImageViewSettings &settings) override;

private:
    TVylImgView &m_view;
};
