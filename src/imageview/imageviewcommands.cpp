/*
 * Builds the image view's commands and wires them to the view and the settings manager: QActions
 * for adjustments, rotation, resampling filters, zoom, mouse modes and two-page positioning, the
 * view's context menu, and editable zoom and brightness boxes. Each handler changes the view,
 * stores the choice in the settings where it persists, then re-reads the view's actual state into
 * checkmarks and boxes through the Update and Sync methods. The fit mode m_fit is shared state:
 * fit actions and fit entries set it, number zoom, zoom steps and Original image clear it, and an
 * image change or a resize applies it again. As an event filter on the view and both boxes it
 * handles navigation keys, Enter and resizes, while mouse and wheel arrive through the view's
 * signals and are routed by m_mode.
 */
#include "imageview/imageviewcommands.h"

#include "imageview/highlighterband.h"
#include "imageview/imgview.h"
#include "common/translator.h"
#include "settings/settingsmanager.h"
#include "common/actionmanager.h"

#include <QAction>
#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {
// Category names, kept on each action's "Category" property by Make.
const char *const PictActns = "PictActns";
const char *const StretchFilterActions = "StretchFilterActions";
const char *const ImageActions = "ImageActions";

// Zoom percent bounds, checked only by ZoomBy.
constexpr int MinZoom = 20;
constexpr int MaxZoom = 1000;

// Hourglass while pixels are turned or inverted.
class WaitCursor {
public:
    // The override cursor is restored when the scope ends, also when the view call inside it
    // leaves by an exception.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A box's text as a number; anything else is -1.
int ComboNumber(const QComboBox *box)
{
    // " 150 " gives 150 and "abc" gives -1; "0" gives 0, so callers that need a zoom check for a
    // value above zero.
    bool ok = false;
    const int value = box->currentText().trimmed().toInt(&ok);
    return ok ? value : -1;
}

QComboBox *MakeNumberCombo(QWidget *parent, const char *name, const QStringList &items, int visible)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // A number typed is the number meant: no completion ("30" must not become 300).
    box->setCompleter(nullptr);
    // Typed numbers are not added as entries here; EnsureComboValue inserts them in order instead.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(visible);
    box->addItems(items);
    // Both lists hold "100", so each box starts there.
    box->setCurrentIndex(items.indexOf(QStringLiteral("100")));
    box->setMinimumContentsLength(4);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Click focus only: Tab does not stop in the boxes.
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}
} // namespace

TImageViewCommands::TImageViewCommands(TVylImgView &view, TSettingsManager &settings, QWidget *parent)
    : QObject(parent), m_view(view), m_settings(settings), m_parent(parent)
{
    setObjectName(QStringLiteral("ImageViewCommands"));

    // Adjustments.
    m_invert = Make("InvertPictActn", "&Inverted colors", nullptr, {}, "", PictActns);
    m_grey = Make("GrayscalePictActn", "&Greyscale image", nullptr, {}, "", PictActns);
    m_sharpen = Make("actSharpen", "Sharpen", "Sharpen image", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), "",
                     PictActns);
    m_autoContrast = Make("actAutoContrast", "Auto Contrast", nullptr, {}, "", PictActns);
    // Checkable so that each shows whether its adjustment is on; the handlers set the mark from
    // the view afterwards.
    for (QAction *a : {m_invert, m_grey, m_sharpen, m_autoContrast})
        a->setCheckable(true);
    connect(m_invert, &QAction::triggered, this, &TImageViewCommands::InvertPictActnExecute);
    connect(m_grey, &QAction::triggered, this, &TImageViewCommands::GrayscalePictActnExecute);
    connect(m_sharpen, &QAction::triggered, this, &TImageViewCommands::actSharpenExecute);
    connect(m_autoContrast, &QAction::triggered, this, &TImageViewCommands::actAutoContrastExecute);

    // Rotation.
    m_rotateLeft = Make("RotateLeftActn", "Rotate &left", nullptr, QKeySequence(Qt::CTRL | Qt::Key_F5),
                        "object-rotate-left", PictActns);
    m_rotateRight = Make("RotateRightActn", "Rotate &right", nullptr, QKeySequence(Qt::CTRL | Qt::Key_F6),
                         "object-rotate-right", PictActns);
    connect(m_rotateLeft, &QAction::triggered, this, &TImageViewCommands::RotateLeftActnExecute);
    connect(m_rotateRight, &QAction::triggered, this, &TImageViewCommands::RotateRightActnExecute);
    m_rot[0] = Make("NoRotationActn", "No Rotation", nullptr, {}, "", PictActns);
    m_rot[1] = Make("Rot90Actn", "Rotate 90°", nullptr, {}, "", PictActns);
    m_rot[2] = Make("Rot180Actn", "Rotate 180°", nullptr, {}, "", PictActns);
    m_rot[3] = Make("Rot270Actn", "Rotate 270°", nullptr, {}, "", PictActns);
    // The group makes the four rotations exclusive, so exactly one stays checked.
    m_rotationGroup = new QActionGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_rot[i]->setCheckable(true);
        m_rotationGroup->addAction(m_rot[i]);
        // The index is the number of quarter turns passed to SetRotation.
        connect(m_rot[i], &QAction::triggered, this, [this, i] { SetRotation(i); });
    }
    m_rot[0]->setChecked(true);

    m_original = Make("OriginalImageActn", "Original image", nullptr, QKeySequence(Qt::Key_F4), "zoom-original", PictActns);
    // Checked while the view reports every adjustment at its default, see UpdateOriginalMark.
    m_original->setCheckable(true);
    m_original->setChecked(true);
    connect(m_original, &QAction::triggered, this, &TImageViewCommands::OriginalImageActnExecute);

    // Resampling filters: one set of actions in both submenus.
    m_stretchFilter = Make("StretchFilterActn", "Stretch filter", nullptr, QKeySequence(Qt::Key_F12), "", PictActns);
    connect(m_stretchFilter, &QAction::triggered, this, &TImageViewCommands::StretchFilterActnExecute);
    // The index is cast to TStretchFilter, so the order of these names must follow that enum's
    // values.
    static const char *const filterNames[7] = {"Nearest (fastest but worst quality)", "Draft", "Linear", "Cosine",
                                               "Spline", "Lanczos", "Mitchell (slowest but best quality)"};
    m_filterGroup = new QActionGroup(this);
    for (int i = 0; i < 7; ++i) {
        const QByteArray name = "StretchFilter" + QByteArray::number(i) + "Actn";
        m_filters[i] = Make(name.constData(), filterNames[i], nullptr, {}, "", StretchFilterActions);
        m_filters[i]->setCheckable(true);
        // The data holds the same index the triggered lambda passes on.
        m_filters[i]->setData(i);
        m_filterGroup->addAction(m_filters[i]);
        connect(m_filters[i], &QAction::triggered, this, [this, i] { StretchFilterChosen(i); });
    }
    m_filterInMenu = new QMenu(parent);
    m_filterInMenu->setObjectName(QStringLiteral("StretchFilterZoomedInMenu"));
    m_filterOutMenu = new QMenu(parent);
    m_filterOutMenu->setObjectName(QStringLiteral("StretchFilterZoomedOutMenu"));
    // The same QAction objects sit in both menus, so a mark set in one shows in the other;
    // SyncZoomControls enables only the menu for the current zoom range.
    for (QAction *a : m_filters) {
        m_filterInMenu->addAction(a);
        m_filterOutMenu->addAction(a);
    }

    // Zoom.
    m_zoomIn = Make("actZoomIn", "Zoom In", nullptr, {}, "zoom-in", ImageActions);
    m_zoomOut = Make("actZoomOut", "Zoom Out", nullptr, {}, "zoom-out", ImageActions);
    m_fitWidth = Make("actFitWidth", "Fit &width", "Make the image as wide as the pane", {}, "zoom-fit-width",
                      ImageActions);
    m_fitPage = Make("actFitPage", "Fit p&age", "Show the whole page in the pane", {}, "zoom-fit-best", ImageActions);
    for (QAction *fit : {m_fitWidth, m_fitPage}) {
        fit->setCheckable(true);
        // Clicking the checked fit again unchecks it, and the fit ends (None).
        connect(fit, &QAction::triggered, this, [this, fit](bool on) {
            SetZoomFit(!on ? FitMode::None : fit == m_fitWidth ? FitMode::Width : FitMode::Page);
            FocusEditor();
        });
    }
    // Key and menu steps zoom without a pointer position (false), unlike the wheel.
    connect(m_zoomIn, &QAction::triggered, this, [this] { ZoomInStep(false); });
    connect(m_zoomOut, &QAction::triggered, this, [this] { ZoomOutStep(false); });

    // Mouse modes.
    m_moveMode = Make("actMoveMode", "Move image with mouse", "Use mouse to move image", {},
                      "transform-move", ImageActions);
    m_selectMode = Make("actSelectMode", "Select part of image with mouse", "Use mouse to select part of the image",
                        {}, "image-select", ImageActions);
    // Exclusive group, so the two modes never show checked together.
    m_modeGroup = new QActionGroup(this);
    for (QAction *a : {m_moveMode, m_selectMode}) {
        a->setCheckable(true);
        m_modeGroup->addAction(a);
    }
    m_moveMode->setChecked(true);
    connect(m_moveMode, &QAction::triggered, this, &TImageViewCommands::actMoveModeExecute);
    connect(m_selectMode, &QAction::triggered, this, &TImageViewCommands::actSelectModeExecute);

    // Start positions and two-page images.
    m_setVertOffset = Make("actImgSetVertOffset", "Set vertical offset", nullptr, {}, "", ImageActions);
    connect(m_setVertOffset, &QAction::triggered, this, &TImageViewCommands::actImgSetVertOffsetExecute);
    m_positioning[0] = Make("actSetCenterImage", "Center image", nullptr, {}, "", ImageActions);
    m_positioning[1] =
        Make("actSetHorOffsetAll", "Use same horizontal offset for all images", nullptr, {}, "", ImageActions);
    m_positioning[2] = Make("actSetHorOffsetLeftRight", "Use different horizontal offsets for left and right pages",
                            nullptr, {}, "", ImageActions);
    m_positioningGroup = new QActionGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_positioning[i]->setCheckable(true);
        m_positioningGroup->addAction(m_positioning[i]);
        // The index is stored in the settings as the positioning type; pmImagePopup treats 0 as no
        // two-page handling and 2 as separate left and right offsets.
        connect(m_positioning[i], &QAction::triggered, this, [this, i] { SetPositioningType(i); });
    }
    m_setLeftOffset =
        Make("actImgSetHorLeftOffset", "Set horizontal offset for left pages", nullptr, {}, "", ImageActions);
    m_setRightOffset =
        Make("actImgSetHorRightOffset", "Set horizontal offset for right pages", nullptr, {}, "", ImageActions);
    connect(m_setLeftOffset, &QAction::triggered, this, &TImageViewCommands::actImgSetHorLeftOffsetExecute);
    connect(m_setRightOffset, &QAction::triggered, this, &TImageViewCommands::actImgSetHorRightOffsetExecute);
    m_leftPage = Make("actImgLeftPage", "Left page", nullptr, {}, "", ImageActions);
    m_rightPage = Make("actImgRightPage", "Right page", nullptr, {}, "", ImageActions);
    m_pageGroup = new QActionGroup(this);
    for (QAction *a : {m_leftPage, m_rightPage}) {
        a->setCheckable(true);
        m_pageGroup->addAction(a);
    }
    connect(m_leftPage, &QAction::triggered, this, [this] { SetLeftPage(true); });
    connect(m_rightPage, &QAction::triggered, this, [this] { SetLeftPage(false); });

    m_topOfLeft = Make("TopOfLeftPageActn", "Top of left page", "Go to the top of the left page on the image",
                       QKeySequence(Qt::SHIFT | Qt::Key_F5), "", ImageActions);
    m_topOfRight = Make("TopOfRightPageActn", "Top of right page", "Go to the top of the right page on the image",
                        QKeySequence(Qt::SHIFT | Qt::Key_F6), "", ImageActions);
    m_goLeft = Make("LeftPageActn", "Left page", "Go to the left page on the image",
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5), "", ImageActions);
    m_goRight = Make("RightPageActn", "Right page", "Go to the right page on the image",
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), "", ImageActions);
    connect(m_topOfLeft, &QAction::triggered, this, &TImageViewCommands::TopOfLeftPageActnExecute);
    connect(m_topOfRight, &QAction::triggered, this, &TImageViewCommands::TopOfRightPageActnExecute);
    connect(m_goLeft, &QAction::triggered, this, [this] { m_view.ShowLeftPage(); });
    connect(m_goRight, &QAction::triggered, this, [this] { m_view.ShowRightPage(); });

    // The view's context menu. The image selection's commands go in front of the first
    // separator.
    m_pmImage = new QMenu(parent);
    m_pmImage->setObjectName(QStringLiteral("pmImage"));
    m_pmImage->addSeparator();
    m_pmImage->addAction(m_setVertOffset);
    // Its title is set in Retranslate, like the others.
    m_positioningMenu = m_pmImage->addMenu(QString());
    m_positioningMenu->setObjectName(QStringLiteral("HorPositioningMenu"));
    for (QAction *a : m_positioning)
        m_positioningMenu->addAction(a);
    m_pmImage->addAction(m_setLeftOffset);
    m_pmImage->addAction(m_setRightOffset);
    m_pmImage->addAction(m_leftPage);
    m_pmImage->addAction(m_rightPage);
    m_pmImage->addSeparator();
    m_pmImage->addAction(m_zoomIn);
    m_pmImage->addAction(m_zoomOut);
    m_pmImage->addAction(m_fitWidth);
    m_pmImage->addAction(m_fitPage);
    // Enabled states and marks are refreshed from the settings each time the menu opens.
    connect(m_pmImage, &QMenu::aboutToShow, this, &TImageViewCommands::pmImagePopup);
    // The menu hands the focus back to the view when it closes (Escape or a command):
    // in move mode the editor takes it from there, as after any other mouse work.
    connect(m_pmImage, &QMenu::aboutToHide, this, [this] {
        // Deferred by one event-loop turn so that it runs after the menu has handed back the
        // focus; the mode is checked again because the chosen command may have switched to select
        // mode.
        if (m_mode == TImageMouseMode::Move && m_settings.GoBackToEditor())
            QTimer::singleShot(0, this, [this] {
                if (m_mode == TImageMouseMode::Move)
                    FocusEditor();
            });
    });

    // Zoom and brightness boxes.
    m_zoomCombo = MakeNumberCombo(parent, "ZoomCombo",
                                  {QStringLiteral("25"), QStringLiteral("40"), QStringLiteral("50"),
                                   QStringLiteral("60"), QStringLiteral("70"), QStringLiteral("80"),
                                   QStringLiteral("90"), QStringLiteral("100"), QStringLiteral("110"),
                                   QStringLiteral("120"), QStringLiteral("130"), QStringLiteral("140"),
                                   QStringLiteral("150"), QStringLiteral("175"), QStringLiteral("200"),
                                   QStringLiteral("250"), QStringLiteral("300"), QStringLiteral("400"),
                                   QStringLiteral("500")},
                                  15);
    m_brightnessCombo = MakeNumberCombo(parent, "BrightnessCombo",
                                        {QStringLiteral("50"), QStringLiteral("60"), QStringLiteral("70"),
                                         QStringLiteral("80"), QStringLiteral("90"), QStringLiteral("100"),
                                         QStringLiteral("110"), QStringLiteral("120"), QStringLiteral("130"),
                                         QStringLiteral("140"), QStringLiteral("150")},
                                        11);
    // The fit entries follow the numbers; their data says which fit they are.
    m_zoomCombo->addItem(QString(), int(FitMode::Width));
    m_zoomCombo->addItem(QString(), int(FitMode::Page));
    for (QComboBox *box : {m_zoomCombo, m_brightnessCombo}) {
        // activated comes only from the user, so the programmatic index changes in the Sync
        // methods do not reach this handler.
        connect(box, &QComboBox::activated, this, [this, box](int index) {
            if (box == m_zoomCombo && index >= 0 && m_zoomCombo->itemData(index).isValid()) {
                SetZoomFit(static_cast<FitMode>(m_zoomCombo->itemData(index).toInt()));
                FocusEditor();
                return;
            }
            // A chosen entry counts with its own number, whatever the box shows.
            if (index >= 0 && index < box->count())
                box->setEditText(box->itemText(index));
            // The same path as Enter in the box.
            box == m_zoomCombo ? ZoomComboApply() : BrightnessComboApply();
        });
        // Enter in the box is swallowed and acts as a choice.
        box->installEventFilter(this);
        // Keys typed into an editable box go to its line edit, so the filter is put on both.
        box->lineEdit()->installEventFilter(this);
    }
    m_zoomLabel = new QLabel(parent);
    m_zoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    // The "&Zoom:" mnemonic then moves the focus to the box.
    m_zoomLabel->setBuddy(m_zoomCombo);
    m_brightnessLabel = new QLabel(parent);
    m_brightnessLabel->setObjectName(QStringLiteral("BrightnessLabel"));
    m_brightnessLabel->setBuddy(m_brightnessCombo);

    // The view: focusable, the open hand in move mode, its mouse, wheel and keys.
    m_view.setFocusPolicy(Qt::StrongFocus);
    m_view.setCursor(Qt::OpenHandCursor);
    // The filter takes the view's keys and its resizes for a fit.
    m_view.installEventFilter(this);
    connect(&m_view, &TVylImgView::MousePressed, this, &TImageViewCommands::ViewMousePressed);
    connect(&m_view, &TVylImgView::MouseMoved, this, &TImageViewCommands::ViewMouseMoved);
    connect(&m_view, &TVylImgView::MouseReleased, this, &TImageViewCommands::ViewMouseReleased);
    connect(&m_view, &TVylImgView::WheelTurned, this, &TImageViewCommands::ViewWheel);

    // Retranslate runs first so that the fit entries have names before SyncZoomControls may show
    // one.
    Retranslate();
    SyncZoomControls();
}

QAction *TImageViewCommands::Make(const char *name, const char *caption, const char *hint, const QKeySequence &key,
                                  const char *icon, const char *category)
{
    // Parented to the given widget, not to this object; m_actions keeps the list used by Action().
    auto *action = new QAction(m_parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("Category", QString::fromLatin1(category));
    TActionManager::SetTexts(action, caption, hint);
    if (!key.isEmpty())
        action->setShortcut(key);
    // An empty icon name ("") gets no icon.
    if (icon && *icon)
        action->setIcon(TActionManager::ThemeIcon(QString::fromLatin1(icon)));
    m_actions.append(action);
    return action;
}

QAction *TImageViewCommands::Action(const QString &name) const
{
    // Linear search by object name; nullptr when no action has that name.
    for (QAction *a : m_actions) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

void TImageViewCommands::FillImageMenu(QMenu *menu)
{
    // The same action objects as in the context menu, so checks and enabled states agree
    // everywhere.
    for (QAction *a : {m_topOfLeft, m_topOfRight, m_goLeft, m_goRight})
        menu->addAction(a);
    menu->addSeparator();
    // 90, 180 and 270 degrees come first and No Rotation last; only the menu order differs from
    // the m_rot indices.
    for (QAction *a : {m_invert, m_grey, m_sharpen, m_autoContrast, m_rotateLeft, m_rotateRight, m_rot[1], m_rot[2],
                       m_rot[3], m_rot[0], m_original, m_zoomIn, m_zoomOut, m_fitWidth, m_fitPage})
        menu->addAction(a);
    // The pdf submenu comes here once pdf pages can be extracted.
    menu->addMenu(m_filterInMenu);
    menu->addMenu(m_filterOutMenu);
}

void TImageViewCommands::Retranslate()
{
    // The actions' texts are renewed with the window's other commands.
    m_filterInMenu->setTitle(_("Stretch filter when zoomed in"));
    m_filterOutMenu->setTitle(_("Stretch filter when zoomed out"));
    m_positioningMenu->setTitle(_("Horizontal image positioning"));
    m_zoomLabel->setText(_("&Zoom:"));
    for (int i = 0; i < m_zoomCombo->count(); ++i) {
        const QVariant fit = m_zoomCombo->itemData(i);
        // Only the fit entries carry data, so number entries keep their text.
        if (fit.isValid())
            m_zoomCombo->setItemText(i, fit.toInt() == int(FitMode::Width) ? _("Fit width") : _("Fit page"));
    }
    // A fit shows its entry's text in the box, and that text has just changed.
    if (m_fit != FitMode::None)
        SyncZoomControls();
    m_brightnessLabel->setText(_("&Brightness:"));
    m_zoomCombo->setToolTip(_("Zoom in or out on the image (default is 100)"));
    m_zoomCombo->setStatusTip(m_zoomCombo->toolTip());
    m_brightnessCombo->setToolTip(_("Change brightness (default is 100)"));
    m_brightnessCombo->setStatusTip(m_brightnessCombo->toolTip());
}

void TImageViewCommands::FocusEditor()
{
    // Does nothing when no callback is set.
    if (m_focusEditor)
        m_focusEditor();
}

// ---- after a change of image ------------------------------------------------------------------

void TImageViewCommands::AfterImageChange(bool reposition)
{
    UpdateOriginalMark();
    // The fit of this project, kept like its zoom.
    const int fit = m_settings.ZoomFit();
    m_fit = fit == int(FitMode::Width) ? FitMode::Width : fit == int(FitMode::Page) ? FitMode::Page : FitMode::None;
    // Applied before the scroll below, because ApplyZoomFit does its own ScrollTo(0, ...) when the
    // zoom changes and would otherwise undo that position.
    ApplyZoomFit();
    if (m_settings.HorScrollEntirePict()) {
        // Every part of a wide page, its edges too, can come to the middle of the view.
        m_view.SetHorOverSize(m_view.GetViewportRect().width() / 2);
    }
    if (reposition) {
        // A remembered opening gets its stored positions; otherwise the current horizontal
        // position and the default vertical one.
        if (m_openingRemembered && m_openingRemembered())
            m_view.ScrollTo(m_settings.HorPictPos(), m_settings.VertPictPos());
        else
            m_view.ScrollTo(m_view.HorImagePos(), m_settings.DefVertPictPos());
    }
    SyncZoomControls();
}

void TImageViewCommands::UpdateAdjustmentControls()
{
    // Without remembered picture settings every adjustment mark is off.
    const bool remembered = m_settings.RememberPictSettings();
    m_invert->setChecked(remembered && m_view.Inverted());
    m_grey->setChecked(remembered && m_view.GrayScale());
    m_sharpen->setChecked(remembered && m_view.Sharpen());
    m_autoContrast->setChecked(remembered && m_view.AutoContrast());
    UpdateRotationMarks();
    UpdateOriginalMark();
    // Inserts the view's brightness when it is not yet an entry, so findText below finds it.
    EnsureComboValue(m_view.Brightness(), m_brightnessCombo);
    m_brightnessCombo->setCurrentIndex(m_brightnessCombo->findText(QString::number(m_view.Brightness())));
}

void TImageViewCommands::UpdateRotationMarks()
{
    // The rotation's enum value, 0 to 3, is the index into m_rot.
    m_rot[static_cast<int>(m_view.Rotation())]->setChecked(true);
}

void TImageViewCommands::UpdateOriginalMark()
{
    m_original->setChecked(m_view.AllDefault());
}

// ---- zoom ---------------------------------------------------------------------------------------

void TImageViewCommands::EnsureComboValue(int n, QComboBox *box)
{
    const QString text = QString::number(n);
    // Already an entry: nothing to insert.
    if (box->findText(text) >= 0)
        return;
    int at = box->count();
    for (int i = 0; i < box->count(); ++i) {
        bool ok = false;
        const int value = box->itemText(i).trimmed().toInt(&ok);
        // Named entries ("Fit width") come after every number.
        if (box->itemData(i).isValid() || (ok ? value : 0) >= n) {
            at = i;
            break;
        }
    }
    // Blocked so that the insertion, which can move the current index, sends no signals.
    const QSignalBlocker block(box);
    box->insertItem(at, text);
}

void TImageViewCommands::SyncZoomControls()
{
    const int zoom = m_view.Zoom();
    EnsureComboValue(zoom, m_zoomCombo);
    {
        const QSignalBlocker block(m_zoomCombo);
        const int index = m_zoomCombo->findText(QString::number(zoom));
        // EnsureComboValue has just made the number an entry.
        Q_ASSERT_X(index >= 0, "SyncZoomControls", "ZoomCombo value not found!");
        m_zoomCombo->setCurrentIndex(index);
        // The box is editable, so the edit text is set as well as the index.
        m_zoomCombo->setEditText(QString::number(zoom));
        // A fit shows its name: the number follows the pane.
        const int fitIndex = m_zoomCombo->findData(int(m_fit));
        if (m_fit != FitMode::None && fitIndex >= 0) {
            m_zoomCombo->setCurrentIndex(fitIndex);
            m_zoomCombo->setEditText(m_zoomCombo->itemText(fitIndex));
        }
    }
    m_fitWidth->setChecked(m_fit == FitMode::Width);
    m_fitPage->setChecked(m_fit == FitMode::Page);
    // The resampling filter menus follow the range the zoom is in.
    m_filterInMenu->setEnabled(zoom < 100);
    m_filterOutMenu->setEnabled(zoom > 100);
    if (zoom < 100)
        m_filters[static_cast<int>(m_view.StretchFilterZoomedIn())]->setChecked(true);
    else if (zoom > 100)
        m_filters[static_cast<int>(m_view.StretchFilter())]->setChecked(true);
}

void TImageViewCommands::SetZoomFit(FitMode mode)
{
    m_fit = mode;
    // Kept in the settings, which AfterImageChange reads for the next image.
    m_settings.SetZoomFit(int(mode));
    ApplyZoomFit();
    SyncZoomControls();
}

void TImageViewCommands::ApplyZoomFit()
{
    if (m_fit == FitMode::None)
        return;
    // The last argument chooses the whole page (true) or the width only (false).
    const int zoom = TViewGeometry::FitZoom(m_view.GetViewportRect().size(), m_view.Geometry().BitmapSize(),
                                            m_fit == FitMode::Page);
    // A result of 0 or less, or the zoom already shown, changes nothing.
    if (zoom > 0 && zoom != m_view.Zoom()) {
        m_view.SetZoom(zoom);
        // A new fit starts at the left edge and keeps the vertical position.
        m_view.ScrollTo(0, m_view.VertImagePos());
    }
}

void TImageViewCommands::ZoomComboApply()
{
    // MatchFixedString compares case-insensitively, so typing "fit width" chooses that fit.
    const int fitIndex = m_zoomCombo->findText(m_zoomCombo->currentText().trimmed(), Qt::MatchFixedString);
    if (fitIndex >= 0 && m_zoomCombo->itemData(fitIndex).isValid()) {
        SetZoomFit(static_cast<FitMode>(m_zoomCombo->itemData(fitIndex).toInt()));
        FocusEditor();
        return;
    }
    // Text that is not a positive number changes nothing, and SyncZoomControls puts the current
    // zoom back in the box.
    const int value = ComboNumber(m_zoomCombo);
    // A number chosen ends a fit.
    if (value > 0 && m_fit != FitMode::None) {
        m_fit = FitMode::None;
        m_settings.SetZoomFit(0);
    }
    if (value > 0)
        m_view.SetZoom(value);
    SyncZoomControls();
    FocusEditor();
}

void TImageViewCommands::ZoomInStep(bool atMouse, QPoint mouse)
{
    // Both directions use the step size from the settings.
    ZoomBy(m_settings.ZoomStep(), atMouse, mouse);
}

void TImageViewCommands::ZoomOutStep(bool atMouse, QPoint mouse)
{
    ZoomBy(-m_settings.ZoomStep(), atMouse, mouse);
}

void TImageViewCommands::ZoomBy(int delta, bool atMouse, QPoint mouse)
{
    // A step from the keys or the wheel ends a fit.
    if (m_fit != FitMode::None) {
        m_fit = FitMode::None;
        m_settings.SetZoomFit(0);
    }
    const int old = m_view.Zoom();
    const int zoom = old + delta;
    // Steps beyond the zoom range do nothing, without a beep.
    if (zoom > MaxZoom || zoom < MinZoom)
        return;
    // At the pointer for the wheel, otherwise through SetZoom.
    if (atMouse)
        m_view.ZoomAt(zoom, mouse);
    else
        m_view.SetZoom(zoom);
    // Synchronised only when the view really changed its zoom.
    if (m_view.Zoom() != old)
        SyncZoomControls();
}

// ---- brightness ---------------------------------------------------------------------------------

void TImageViewCommands::BrightnessComboApply()
{
    // Passed on as typed, -1 for text that is not a number; the box then shows the brightness the
    // view holds, not the typed text.
    m_view.SetBrightness(ComboNumber(m_brightnessCombo));
    SyncBrightnessControls();
}

void TImageViewCommands::SyncBrightnessControls()
{
    const int brightness = m_view.Brightness();
    EnsureComboValue(brightness, m_brightnessCombo);
    {
        const QSignalBlocker block(m_brightnessCombo);
        m_brightnessCombo->setCurrentIndex(m_brightnessCombo->findText(QString::number(brightness)));
        m_brightnessCombo->setEditText(QString::number(brightness));
    }
    UpdateOriginalMark();
    // Also reached from the wheel, so wheel brightness changes return the focus too.
    FocusEditor();
}

// ---- adjustments --------------------------------------------------------------------------------

void TImageViewCommands::InvertPictActnExecute()
{
    {
        WaitCursor wait;
        m_view.SetInverted(!m_view.Inverted());
    }
    // The mark is read back from the view instead of being toggled blindly.
    m_invert->setChecked(m_view.Inverted());
    UpdateOriginalMark();
}

void TImageViewCommands::GrayscalePictActnExecute()
{
    {
        WaitCursor wait;
        m_view.SetGrayScale(!m_view.GrayScale());
    }
    m_grey->setChecked(m_view.GrayScale());
    UpdateOriginalMark();
}

void TImageViewCommands::actSharpenExecute()
{
    // Sharpen and auto contrast run without the hourglass.
    m_view.SetSharpen(!m_view.Sharpen());
    m_sharpen->setChecked(m_view.Sharpen());
    UpdateOriginalMark();
}

void TImageViewCommands::actAutoContrastExecute()
{
    m_view.SetAutoContrast(!m_view.AutoContrast());
    m_autoContrast->setChecked(m_view.AutoContrast());
    UpdateOriginalMark();
}

void TImageViewCommands::SetRotation(int quarterTurns)
{
    // & 3 wraps the turns: a left turn from 90 degrees is 1 + 3 = 4, which becomes 0, and a right
    // turn from 270 degrees is 3 + 1 = 4, also 0.
    const auto rotation = static_cast<TVylRotation>(quarterTurns & 3);
    if (rotation != m_view.Rotation()) {
        {
            WaitCursor wait;
            m_view.SetRotation(rotation);
        }
        // A turned bitmap has a new size, so the fit is applied again and the start position taken
        // again.
        AfterImageChange(true);
    }
    // Also when nothing changed, so the marks match the view.
    UpdateRotationMarks();
}

void TImageViewCommands::RotateLeftActnExecute()
{
    SetRotation(static_cast<int>(m_view.Rotation()) + 3);
}

void TImageViewCommands::RotateRightActnExecute()
{
    SetRotation(static_cast<int>(m_view.Rotation()) + 1);
}

void TImageViewCommands::OriginalImageActnExecute()
{
    // Read before the reset, because only undoing a rotation calls for a new start position.
    const bool wasRotated = m_view.Rotation() != TVylRotation::rot0;
    // The original image is shown at 100 %: no fit any more.
    m_fit = FitMode::None;
    m_settings.SetZoomFit(0);
    {
        WaitCursor wait;
        // The hourglass covers only the pixel work.
        m_view.ResetToOriginal(true);
    }
    AfterImageChange(wasRotated);
    {
        // Blocked so that setting the box does not run the brightness command a second time.
        const QSignalBlocker block(m_brightnessCombo);
        m_brightnessCombo->setCurrentIndex(m_brightnessCombo->findText(QStringLiteral("100")));
        m_brightnessCombo->setEditText(QStringLiteral("100"));
    }
    for (QAction *a : {m_invert, m_grey, m_sharpen, m_autoContrast})
        a->setChecked(false);
    UpdateRotationMarks();
    UpdateOriginalMark();
}

// ---- resampling filters -------------------------------------------------------------------------

void TImageViewCommands::StretchFilterChosen(int filter)
{
    const int zoom = m_view.Zoom();
    const auto f = static_cast<TStretchFilter>(filter);
    // Each zoom range keeps its own filter in the view and in the settings.
    if (zoom > 100) {
        m_view.SetStretchFilter(f);
        m_settings.SetStretchFilterZoomedOut(filter);
    } else if (zoom < 100) {
        m_view.SetStretchFilterZoomedIn(f);
        m_settings.SetStretchFilterZoomedIn(filter);
    } else {
        // At exactly 100 no filter applies, so the choice only beeps.
        QApplication::beep();
    }
    SyncZoomControls();
}

void TImageViewCommands::StretchFilterActnExecute()
{
    // Cycles through the seven filters from the one the view uses: 6 wraps to 0.
    const int next = (static_cast<int>(m_view.BitmapFilter()) + 1) % 7;
    // Only zooms below 100 use the other filter, so 100 itself changes the filter used above it.
    if (m_view.Zoom() < 100) {
        m_view.SetStretchFilterZoomedIn(static_cast<TStretchFilter>(next));
        m_settings.SetStretchFilterZoomedIn(next);
    } else {
        m_view.SetStretchFilter(static_cast<TStretchFilter>(next));
        m_settings.SetStretchFilterZoomedOut(next);
    }
}

// ---- mouse modes --------------------------------------------------------------------------------

void TImageViewCommands::EnterMoveMode()
{
    // Leaving select mode removes any selection, when a callback for it is set.
    if (m_removeSelection)
        m_removeSelection();
    m_mode = TImageMouseMode::Move;
    // The highlighter band takes the mouse again.
    m_view.Highlighter().SetMouseEnabled(true);
    m_view.setCursor(Qt::OpenHandCursor);
    m_moveMode->setChecked(true);
}

void TImageViewCommands::actMoveModeExecute()
{
    if (m_mode == TImageMouseMode::Move) {
        // Already in move mode: only the mark is restored.
        m_moveMode->setChecked(true);
        return;
    }
    EnterMoveMode();
}

void TImageViewCommands::actSelectModeExecute()
{
    if (m_mode == TImageMouseMode::Select) {
        // A second click on select mode goes back to move mode.
        EnterMoveMode();
        return;
    }
    m_mode = TImageMouseMode::Select;
    // A drag that was running is dropped, so a later move does not scroll.
    m_dragging = false;
    // The band does not take the mouse while parts of the image are selected.
    m_view.Highlighter().SetMouseEnabled(false);
    m_selectMode->setChecked(true);
    m_view.setCursor(Qt::CrossCursor);
}

void TImageViewCommands::HighlighterModeChanged(bool on)
{
    if (on) {
        m_mode = TImageMouseMode::Highlighter;
        m_dragging = false;
    } else if (m_mode == TImageMouseMode::Highlighter) {
        m_mode = TImageMouseMode::Move;
        m_view.setCursor(Qt::OpenHandCursor);
    }
}

// ---- start positions and two-page images ----------------------------------------------------------

void TImageViewCommands::actImgSetVertOffsetExecute()
{
    const int pos = m_view.VertImagePos();
    // The current vertical position becomes the start position, both stored and in the view.
    m_settings.SetDefVertPictPos(pos);
    m_view.SetStartVertImagePos(pos);
}

void TImageViewCommands::SetPositioningType(int type)
{
    // The settings get the int, and the view gets it cast to its enum.
    m_settings.SetHorizontalPositioningType(type);
    m_view.SetHorPositioning(static_cast<THorizontalPositioningType>(type));
}

void TImageViewCommands::actImgSetHorLeftOffsetExecute()
{
    m_settings.SetHorStartPosLeft(m_view.HorImagePos());
    m_view.SetHorStartPosLeft(m_view.HorImagePos());
}

void TImageViewCommands::actImgSetHorRightOffsetExecute()
{
    m_settings.SetHorStartPosRight(m_view.HorImagePos());
    m_view.SetHorStartPosRight(m_view.HorImagePos());
}

void TImageViewCommands::SetLeftPage(bool left)
{
    m_settings.SetIsLeftPage(left);
    m_view.SetIsLeftPage(left);
}

void TImageViewCommands::TopOfLeftPageActnExecute()
{
    m_view.ShowLeftPage();
    m_view.ScrollTo(m_view.HorImagePos(), m_view.StartVertImagePos());
}

void TImageViewCommands::TopOfRightPageActnExecute()
{
    m_view.ShowRightPage();
    m_view.ScrollTo(m_view.HorImagePos(), m_view.StartVertImagePos());
}

void TImageViewCommands::pmImagePopup()
{
    const int type = m_settings.HorizontalPositioningType();
    // With type 0 the left and right page commands and offsets are disabled; the right offset
    // needs type 2.
    const bool positioned = type != 0;
    m_leftPage->setEnabled(positioned);
    m_rightPage->setEnabled(positioned);
    m_setLeftOffset->setEnabled(positioned);
    m_setRightOffset->setEnabled(type == 2);
    if (positioned) {
        m_leftPage->setChecked(m_settings.IsLeftPage());
        m_rightPage->setChecked(!m_settings.IsLeftPage());
    }
    // Only the types 0 to 2 have an action to mark.
    if (type >= 0 && type < 3)
        m_positioning[type]->setChecked(true);
}

// ---- mouse, wheel and keys over the view ------------------------------------------------------------

void TImageViewCommands::ViewMousePressed(QMouseEvent *event)
{
    m_lastPos = event->position().toPoint();
    // In select mode left presses are left to the selection; only the right button opens the menu
    // here.
    if (m_mode == TImageMouseMode::Select) {
        if (event->button() == Qt::RightButton)
            m_pmImage->popup(m_view.mapToGlobal(m_lastPos));
        return;
    }
    // Any other press counts as move mode, also when the highlighter was the mode.
    m_mode = TImageMouseMode::Move;
    // Ctrl with the left button does not start a drag.
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ControlModifier)) {
        m_dragging = true;
        m_view.setCursor(Qt::ClosedHandCursor);
    } else if (event->button() == Qt::RightButton) {
        m_pmImage->popup(m_view.mapToGlobal(m_lastPos));
    }
}

void TImageViewCommands::ViewMouseMoved(QMouseEvent *event)
{
    if (m_mode != TImageMouseMode::Move)
        return;
    if (!m_dragging) {
        // The cursor is set only when it differs.
        if (m_view.cursor().shape() != Qt::OpenHandCursor)
            m_view.setCursor(Qt::OpenHandCursor);
        return;
    }
    if (m_view.cursor().shape() != Qt::ClosedHandCursor)
        m_view.setCursor(Qt::ClosedHandCursor);
    const QPoint pos = event->position().toPoint();
    // The image follows the pointer.
    m_view.ScrollBy(m_lastPos.x() - pos.x(), m_lastPos.y() - pos.y());
    m_lastPos = pos;
}

void TImageViewCommands::ViewMouseReleased(QMouseEvent *)
{
    if (m_mode != TImageMouseMode::Move)
        return;
    m_view.setCursor(Qt::OpenHandCursor);
    const bool wasDragging = m_dragging;
    m_dragging = false;
    // A drag, or a click that left no menu open, gives the focus back; a menu that opened does it
    // through its aboutToHide handler.
    if (m_settings.GoBackToEditor() && (wasDragging || !m_pmImage->isVisible()))
        FocusEditor();
}

void TImageViewCommands::ViewWheel(QWheelEvent *event)
{
    // The band's own wheel rules went first.
    if (event->isAccepted())
        return;
    // Taken here even when the modifiers match no rule below.
    event->accept();
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Wheel movement adds up across events until it reaches a notch of 120: three steps of 40 from
    // a touchpad make one notch.
    m_wheelRest += event->angleDelta().y();
    // Integer division truncates toward zero: -130 gives -1 notch and keeps -10.
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    for (int i = 0; i < std::abs(notches); ++i) {
        const bool up = notches > 0;
        if (mods == Qt::NoModifier) {
            up ? m_view.ScrollUp() : m_view.ScrollDown();
        } else if (mods == Qt::ControlModifier) {
            const QPoint at = event->position().toPoint();
            up ? ZoomInStep(true, at) : ZoomOutStep(true, at);
        } else if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            // Brightness moves by the zoom step from the settings.
            m_view.SetBrightness(m_view.Brightness() + (up ? 1 : -1) * m_settings.ZoomStep());
            SyncBrightnessControls();
        }
    }
}

bool TImageViewCommands::ViewKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Plus and minus zoom only from the keypad; from the main keyboard they are left to others
    // (false).
    const bool keypad = modifiers & Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_PageUp: m_view.PageUp(); return true;
    case Qt::Key_PageDown: m_view.PageDown(); return true;
    case Qt::Key_Home: m_view.ScrollToTop(); return true;
    case Qt::Key_End: m_view.ScrollToBottom(); return true;
    case Qt::Key_Up: m_view.ScrollUp(); return true;
    case Qt::Key_Down: m_view.ScrollDown(); return true;
    case Qt::Key_Left: m_view.ScrollLeft(); return true;
    case Qt::Key_Right: m_view.ScrollRight(); return true;
    case Qt::Key_Plus:
        if (keypad) {
            m_zoomIn->trigger();
            return true;
        }
        return false;
    case Qt::Key_Minus:
        if (keypad) {
            m_zoomOut->trigger();
            return true;
        }
        return false;
    default: return false;
    }
}

bool TImageViewCommands::eventFilter(QObject *watched, QEvent *event)
{
    // A fit follows the pane's size.
    if (watched == &m_view && event->type() == QEvent::Resize && m_fit != FitMode::None)
        QTimer::singleShot(0, this, [this] {
            ApplyZoomFit();
            SyncZoomControls();
        });
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == &m_view) {
            // Keys the view command handles stop there; the rest go on to the view.
            if (ViewKey(key->key(), key->modifiers()))
                return true;
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (QComboBox *box : {m_zoomCombo, m_brightnessCombo}) {
                if (watched != box && watched != box->lineEdit())
                    continue;
                // With the list open, Enter chooses the highlighted entry as usual.
                if (box->view() && box->view()->isVisible())
                    return false;
                // Enter applies the box's text and is swallowed.
                box == m_zoomCombo ? ZoomComboApply() : BrightnessComboApply();
                return true;
            }
        }
    }
    // Every other event follows the default path.
    return QObject::eventFilter(watched, event);
}
