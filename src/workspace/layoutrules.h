#pragma once
// The window layout's rules without a window: which stored sizes belong to an
// arrangement and window state, how a stored size is fitted into the space
// there is, and the window's size limits. TWindowLayout applies them to the panes.

class TSettingsManager;

namespace LayoutRules {

// The pane splitter's thickness and the smallest size a pane may get from it.
constexpr int SplitterThickness = 3;
constexpr int MinPaneSize = 30;
constexpr int MinWindowHeight = 200;

enum class Arrangement { Stacked, SideBySide };

// The sizes kept for one arrangement and window state: the image pane's height
// (stacked) or width (side by side) and the editor's side margins (stacked only).
struct PaneSizes {
    int ImagePane = 0;
    int LeftMargin = 0;
    int RightMargin = 0;
    bool operator==(const PaneSizes &) const = default;
};

// A stored size below the minimum, or one that leaves the other pane less than the
// minimum beside the splitter, becomes half of the available length plus extra.
int FitPaneSize(int stored, int available, int extra = 0);

// The stored sizes of an arrangement for the normal or the maximised window, as
// they are read (side by side has no margins).
PaneSizes ReadSizes(const TSettingsManager &settings, Arrangement arrangement, bool maximized);
// Writes the sizes of an arrangement and window state. The maximised side-by-side
// layout keeps only the image pane's width.
void WriteSizes(TSettingsManager &settings, Arrangement arrangement, bool maximized, const PaneSizes &sizes);

// The narrowest the window may become: side by side needs room for two panes.
int MinWindowWidth(Arrangement arrangement);

}
