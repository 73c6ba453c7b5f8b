/*
 * Connects stored image-view settings to the view in both directions. CurrentImageState copies the
 * view's page, scroll position, zoom, adjustment flags and rotation into a state record.
 * ApplyImageViewSettings always pushes the positioning options into the view, and pushes the
 * adjustment values only when remembering picture settings is on.
 */
#include "imageview/imgviewsettings.h"

#include "imageview/imgview.h"

ImageViewState TImgViewSettingsAdapter::CurrentImageState() const
{
    ImageViewState state;
    state.CurrentPage = m_view.CurrentPage();
    state.VertPos = m_view.VertImagePos();
    state.HorPos = m_view.HorImagePos();
    state.Zoom = m_view.Zoom();
    state.Brightness = m_view.Brightness();
    state.Inverted = m_view.Inverted();
    state.GreyScale = m_view.GrayScale();
    state.Sharpen = m_view.Sharpen();
    state.AutoContrast = m_view.AutoContrast();
    // The rotation is stored as a plain int, and ApplyImageViewSettings maps 0 to 3 back to the
    // enum.
    state.Rotation = static_cast<int>(m_view.Rotation());
    return state;
}

void TImgViewSettingsAdapter::ApplyImageViewSettings(const ImageViewSettings &settings)
{
    m_view.SetRememberImageSettings(settings.RememberPictSettings);
    m_view.SetStartVertImagePos(settings.DefVertPictPos);
    m_view.SetIsLeftPage(settings.IsLeftPage);
    // A stored value outside 0 to 2, such as 5 or -1, becomes hptCenter instead of being cast to
    // an enum value that does not exist.
    const int positioning = settings.HorizontalPositioningType;
    m_view.SetHorPositioning(positioning >= 0 && positioning <= 2
                                 ? static_cast<THorizontalPositioningType>(positioning)
                                 : THorizontalPositioningType::hptCenter);
    m_view.SetHorStartPosLeft(settings.HorStartPosLeft);
    m_view.SetHorStartPosRight(settings.HorStartPosRight);
    m_view.SetAlternateLeftRightRotation(settings.AlternateLeftRightRotation);
    // When picture settings are not remembered, the view keeps its current zoom and adjustments,
    // and only the options above change.
    if (!settings.RememberPictSettings)
        return;
    // The view's setters refuse out-of-range values themselves (the zoom with a beep).
    m_view.SetZoom(settings.Zoom);
    m_view.SetBrightness(settings.Brightness);
    m_view.SetInverted(settings.PictInverted);
    m_view.SetGrayScale(settings.GreyScale);
    m_view.SetSharpen(settings.Sharpen);
    m_view.SetAutoContrast(settings.AutoContrast);
    const int rotation = settings.ImageRotation;
    m_view.SetRotation(rotation >= 0 && rotation <= 3 ? static_cast<TVylRotation>(rotation) : TVylRotation::rot0);
}
