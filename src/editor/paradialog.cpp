/*
 * The constructor builds every widget with empty text, and Retranslate fills in the captions so it
 * can run again later. Load copies a paragraph record into the edits and keeps that record. Values
 * returns the kept record with the dialog's fields written over it, so attributes without an edit
 * pass through unchanged. Indents are shown in the unit chosen by SetMeasurementType and converted
 * through ParaUnits, so the type must be set before Load and left alone until Values.
 */
#include "editor/paradialog.h"

#include "editor/paraunits.h"
#include "common/textmark.h"
#include "common/translator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Each name's index is its button's id, which Load and Values use as the alignment value.
const char *const AlignmentNames[] = {N_("Left"), N_("Right"), N_("Center"), N_("Justify")};
const char *const LineSpacingNames[] = {N_("Single"), N_("One and a half"), N_("Double"),
                                        N_("Specified or more"), N_("Specified"), N_("Multiple")};
constexpr double MaxIndentUnits = 22.0 * 2.54; // 22 inches in centimetres: far beyond any page
}

TRtfParaDialog::TRtfParaDialog(QWidget *parent) : TVylDialog(parent)
{
    setObjectName(QStringLiteral("RtfParaDialog"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);

    m_alignmentBox = new QGroupBox(this);
    m_alignmentBox->setObjectName(QStringLiteral("AlignmentGroup"));
    m_alignment = new QButtonGroup(this);
    auto *alignLayout = new QVBoxLayout(m_alignmentBox);
    for (int i = 0; i < 4; ++i) {
        auto *button = new QRadioButton(m_alignmentBox);
        m_alignment->addButton(button, i);
        alignLayout->addWidget(button);
    }
    top->addWidget(m_alignmentBox);

    m_marginsBox = new QGroupBox(this);
    auto *margins = new QFormLayout(m_marginsBox);
    // Left and right indents start at 0, while the first-line indent may be negative, down to
    // -MaxIndentUnits.
    auto indentEdit = [this](const char *name, double minimum) {
        auto *edit = new QDoubleSpinBox(this);
        edit->setObjectName(QString::fromLatin1(name));
        // IndentPoints relies on these two decimals when it decides whether an indent was left as
        // loaded.
        edit->setDecimals(2);
        edit->setRange(minimum, MaxIndentUnits);
        edit->setSingleStep(0.1);
        return edit;
    };
    m_left = indentEdit("LeftMarginEdit", 0);
    m_right = indentEdit("RightMarginEdit", 0);
    m_firstLine = indentEdit("FirstLineEdit", -MaxIndentUnits);
    m_leftLabel = new QLabel(m_marginsBox);
    m_rightLabel = new QLabel(m_marginsBox);
    m_firstLineLabel = new QLabel(m_marginsBox);
    margins->addRow(m_leftLabel, m_left);
    margins->addRow(m_rightLabel, m_right);
    margins->addRow(m_firstLineLabel, m_firstLine);
    top->addWidget(m_marginsBox);

    auto *middle = new QHBoxLayout;
    layout->addLayout(middle);
    m_spacingBox = new QGroupBox(this);
    auto *spacing = new QFormLayout(m_spacingBox);
    auto pointEdit = [this](const char *name) {
        auto *edit = new QSpinBox(this);
        edit->setObjectName(QString::fromLatin1(name));
        // 1584 points equals 22 inches at 72 points to the inch, the same span as MaxIndentUnits.
        edit->setRange(0, 1584);
        edit->setSuffix(QStringLiteral(" pt"));
        return edit;
    };
    m_spaceBefore = pointEdit("SpaceBeforeEdit");
    m_spaceAfter = pointEdit("SpaceAfterEdit");
    m_beforeLabel = new QLabel(m_spacingBox);
    m_afterLabel = new QLabel(m_spacingBox);
    spacing->addRow(m_beforeLabel, m_spaceBefore);
    spacing->addRow(m_afterLabel, m_spaceAfter);
    middle->addWidget(m_spacingBox);

    m_lineSpacingBox = new QGroupBox(this);
    auto *lineSpacing = new QFormLayout(m_lineSpacingBox);
    m_lineSpacingRule = new QComboBox(m_lineSpacingBox);
    m_lineSpacingRule->setObjectName(QStringLiteral("LineSpacingCombo"));
    // Six placeholder items, one per LineSpacingNames entry. Retranslate sets their texts, and the
    // index is stored as the line spacing rule.
    for (int i = 0; i < 6; ++i)
        m_lineSpacingRule->addItem(QString());
    m_lineSpacing = new QSpinBox(m_lineSpacingBox);
    m_lineSpacing->setObjectName(QStringLiteral("LineSpacingEdit"));
    m_lineSpacing->setRange(0, 1584);
    m_onLabel = new QLabel(m_lineSpacingBox);
    lineSpacing->addRow(m_lineSpacingRule);
    lineSpacing->addRow(m_onLabel, m_lineSpacing);
    middle->addWidget(m_lineSpacingBox);
    // This keeps the value edit's state in step with the chosen rule.
    connect(m_lineSpacingRule, &QComboBox::currentIndexChanged, this, &TRtfParaDialog::LineSpacingComboChange);

    auto *heading = new QHBoxLayout;
    m_headingLabel = new QLabel(this);
    m_heading = new QComboBox(this);
    m_heading->setObjectName(QStringLiteral("HeadingStyleCombo"));
    // MaxHeadingStyle + 1 items: index 0 is plain text and index n is heading n, the value stored
    // as the heading style.
    for (int i = 0; i <= MaxHeadingStyle; ++i)
        m_heading->addItem(QString());
    m_headingLabel->setBuddy(m_heading);
    heading->addWidget(m_headingLabel);
    heading->addWidget(m_heading, 1);
    layout->addLayout(heading);

    m_default = new QCheckBox(this);
    m_default->setObjectName(QStringLiteral("DefaultParaSetting"));
    layout->addWidget(m_default);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    m_help = buttons->addButton(QString(), QDialogButtonBox::HelpRole);
    m_ok->setDefault(true);
    // The Help button stays hidden until SetHelpFile gets a non-empty file.
    m_help->hide();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile)); });
    layout->addWidget(buttons);

    // Unit type 1 applies until the owner sets another. LineSpacingComboChange then disables the
    // value edit for the initial rule 0.
    SetMeasurementType(1);
    Retranslate();
    LineSpacingComboChange();
}

void TRtfParaDialog::Retranslate()
{
    // The array entries are only marked with N_ and are looked up through _ here, so calling
    // Retranslate again picks up the current language.
    setWindowTitle(_("Paragraph"));
    m_alignmentBox->setTitle(_("&Alignment"));
    for (int i = 0; i < 4; ++i)
        m_alignment->button(i)->setText(_(AlignmentNames[i]));
    m_marginsBox->setTitle(_("&Margins"));
    m_leftLabel->setText(_("Left:"));
    m_rightLabel->setText(_("Right:"));
    m_firstLineLabel->setText(_("First line:"));
    m_spacingBox->setTitle(_("&Spacing"));
    m_beforeLabel->setText(_("Before:"));
    m_afterLabel->setText(_("After:"));
    m_lineSpacingBox->setTitle(_("&Linespacing"));
    for (int i = 0; i < 6; ++i)
        m_lineSpacingRule->setItemText(i, _(LineSpacingNames[i]));
    m_onLabel->setText(_("On:"));
    m_headingLabel->setText(_("Heading style:"));
    m_heading->setItemText(0, _("Plain text"));
    for (int i = 1; i <= MaxHeadingStyle; ++i)
        m_heading->setItemText(i, _("Heading %1").arg(i));
    m_default->setText(_("Set as default for new documents"));
    m_default->setToolTip(_("Use these paragraph options as default for new documents"));
    m_ok->setText(_("&OK"));
    m_cancel->setText(_("&Cancel"));
    m_help->setText(_("&Help"));
}

void TRtfParaDialog::SetMeasurementType(int type)
{
    // Only the suffix changes; values already in the indent edits are not converted to the new
    // unit.
    m_measurementType = type;
    for (QDoubleSpinBox *edit : {m_left, m_right, m_firstLine})
        edit->setSuffix(ParaUnits::UnitSuffix(type));
}

void TRtfParaDialog::SetHelpFile(const QString &helpFile)
{
    m_helpFile = helpFile;
    // An empty file name hides the button again.
    m_help->setVisible(!helpFile.isEmpty());
}

void TRtfParaDialog::LineSpacingComboChange()
{
    const int rule = m_lineSpacingRule->currentIndex();
    // Rules 0–2 need no value. Rules 3 and 4 take points, and rule 5 takes a number without a
    // suffix.
    m_lineSpacing->setEnabled(rule >= 3);
    m_lineSpacing->setSuffix(rule == 3 || rule == 4 ? QStringLiteral(" pt") : QString());
}

void TRtfParaDialog::Load(const TParaAttributeRecord &p)
{
    m_loaded = p;
    // Out-of-range values are clamped to the nearest choice, so alignment 7 checks Justify. The
    // spin boxes also clamp values beyond their ranges, so a line spacing of 2000 comes back from
    // Values as 1584.
    if (QAbstractButton *button = m_alignment->button(std::clamp(p.Alignment, 0, 3)))
        button->setChecked(true);
    m_left->setValue(ParaUnits::PointsToDisplay(p.LeftIndent, m_measurementType));
    m_right->setValue(ParaUnits::PointsToDisplay(p.RightIndent, m_measurementType));
    m_firstLine->setValue(ParaUnits::PointsToDisplay(p.FirstIndent, m_measurementType));
    m_spaceBefore->setValue(p.SpaceBefore);
    m_spaceAfter->setValue(p.SpaceAfter);
    m_lineSpacingRule->setCurrentIndex(std::clamp(p.LineSpacingRule, 0, 5));
    m_lineSpacing->setValue(p.LineSpacing);
    m_heading->setCurrentIndex(std::clamp(p.HeadingStyle, 0, MaxHeadingStyle));
    // This call is needed because setCurrentIndex emits no signal when the index already equals
    // the loaded one.
    LineSpacingComboChange();
}

int TRtfParaDialog::IndentPoints(const QDoubleSpinBox *edit, int loadedPoints) const
{
    // The edit shows two decimals: a value left as it was shown keeps the paragraph's
    // exact points, which truncating the rounded display value could change.
    const double shown = edit->valueFromText(edit->textFromValue(ParaUnits::PointsToDisplay(loadedPoints,
                                                                                             m_measurementType)));
    // In a unit where the loaded points show as 3.53, an untouched edit still holds 3.53, so the
    // loaded points come back unchanged. Any other value is converted.
    if (std::abs(edit->value() - shown) < 1e-9)
        return loadedPoints;
    return ParaUnits::DisplayToPoints(edit->value(), m_measurementType);
}

TParaAttributeRecord TRtfParaDialog::Values() const
{
    // Starting from the loaded record keeps the attributes the dialog does not show. A checkedId
    // or currentIndex of -1 leaves the loaded value in place.
    TParaAttributeRecord p = m_loaded;
    if (m_alignment->checkedId() >= 0)
        p.Alignment = m_alignment->checkedId();
    p.FirstIndent = IndentPoints(m_firstLine, m_loaded.FirstIndent);
    p.LeftIndent = IndentPoints(m_left, m_loaded.LeftIndent);
    p.RightIndent = IndentPoints(m_right, m_loaded.RightIndent);
    p.SpaceBefore = m_spaceBefore->value();
    p.SpaceAfter = m_spaceAfter->value();
    if (m_lineSpacingRule->currentIndex() >= 0)
        p.LineSpacingRule = m_lineSpacingRule->currentIndex();
    // This value is taken even while the edit is disabled for rules 0–2, so it holds whatever Load
    // put there.
    p.LineSpacing = m_lineSpacing->value();
    if (m_heading->currentIndex() >= 0)
        p.HeadingStyle = m_heading->currentIndex();
    return p;
}

bool TRtfParaDialog::SetAsDefault() const
{
    // The dialog stores nothing itself; it only reports the box.
    return m_default->isChecked();
}
