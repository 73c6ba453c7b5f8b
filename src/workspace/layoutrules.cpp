/*
 * Applies the layout rules without a window. It fits a stored pane size into the available length
 * and maps each arrangement and window state to its own settings for reading and writing. It also
 * gives the minimum window width per arrangement.
 */
#include "workspace/layoutrules.h"

#include "settings/settingsmanager.h"

namespace LayoutRules {

int FitPaneSize(int stored, int available, int extra)
{
    // The upper bound keeps the splitter plus a minimum pane free. With available 600 the bound is
    // 567: stored 20 or 570 becomes 300 plus extra, and stored 400 stays. Below 63 available every
    // stored value fails.
    if (stored < MinPaneSize || stored > available - (SplitterThickness + MinPaneSize))
        return available / 2 + extra;
    return stored;
}

PaneSizes ReadSizes(const TSettingsManager &settings, Arrangement arrangement, bool maximized)
{
    PaneSizes sizes;
    if (arrangement == Arrangement::SideBySide) {
        // Side by side reads only the image pane's width, so the margins stay 0.
        sizes.ImagePane = maximized ? settings.sbsImgPanelWidthMaximized() : settings.sbsImgPanelWidth();
        return sizes;
    }
    if (maximized) {
        sizes.ImagePane = settings.Panel1HeightMaximized();
        sizes.LeftMargin = settings.LeftPanelWidthMaximized();
        sizes.RightMargin = settings.RightPanelWidthMaximized();
    } else {
        sizes.ImagePane = settings.Panel1Height();
        sizes.LeftMargin = settings.LeftPanelWidth();
        sizes.RightMargin = settings.RightPanelWidth();
    }
    return sizes;
}

void WriteSizes(TSettingsManager &settings, Arrangement arrangement, bool maximized, const PaneSizes &sizes)
{
    if (arrangement == Arrangement::SideBySide) {
        // The maximised side-by-side layout stores only the width. The normal side-by-side layout
        // also writes the margins to their sbs settings.
        if (maximized) {
            settings.SetsbsImgPanelWidthMaximized(sizes.ImagePane);
        } else {
            settings.SetsbsImgPanelWidth(sizes.ImagePane);
            settings.SetsbsLeftPanelWidth(sizes.LeftMargin);
            settings.SetsbsRightPanelWidth(sizes.RightMargin);
        }
        return;
    }
    // Stacked stores all three sizes, in separate keys for the maximised and normal window.
    if (maximized) {
        settings.SetPanel1HeightMaximized(sizes.ImagePane);
        settings.SetLeftPanelWidthMaximized(sizes.LeftMargin);
        settings.SetRightPanelWidthMaximized(sizes.RightMargin);
    } else {
        settings.SetPanel1Height(sizes.ImagePane);
        settings.SetLeftPanelWidth(sizes.LeftMargin);
        settings.SetRightPanelWidth(sizes.RightMargin);
    }
}

int MinWindowWidth(Arrangement arrangement)
{
    return arrangement == Arrangement::SideBySide ? 300 : 200;
}

}
