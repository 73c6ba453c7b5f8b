#pragma once
// TRtfParaDialog: the paragraph dialog. Alignment, indents in the user's unit,
// spacing, line spacing and heading style of the paragraphs under the selection,
// and whether they become the defaults of new documents. The dialog only edits
// values: the caller reads them back and writes them (ParaUnits::WriteChangedParagraph).
#include "common/vylform.h"
#include "editor/editorattributes.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TRtfParaDialog : public TVylDialog {
    Q_OBJECT
public:
    explicit TRtfParaDialog(QWidget *parent = nullptr);

    void SetMeasurementType(int type);
    void SetHelpFile(const QString &helpFile);
    // Fills the controls from the paragraph.
    void Load(const TParaAttributeRecord &paragraph);
    // The paragraph as the controls say; indents the user has not touched keep their
    // exact points.
    TParaAttributeRecord Values() const;
    bool SetAsDefault() const;

    QButtonGroup *AlignmentGroup() const { return m_alignment; }
    QDoubleSpinBox *LeftMarginEdit() const { return m_left; }
    QDoubleSpinBox *RightMarginEdit() const { return m_right; }
    QDoubleSpinBox *FirstLineEdit() const { return m_firstLine; }
    QSpinBox *SpaceBeforeEdit() const { return m_spaceBefore; }
    QSpinBox *SpaceAfterEdit() const { return m_spaceAfter; }
    QComboBox *LineSpacingCombo() const { return m_lineSpacingRule; }
    QSpinBox *LineSpacingEdit() const { return m_lineSpacing; }
    QComboBox *HeadingStyleCombo() const { return m_heading; }
    QCheckBox *DefaultParaSetting() const { return m_default; }

    void Retranslate() override;

private:
    void LineSpacingComboChange();
    int IndentPoints(const QDoubleSpinBox *edit, int loadedPoints) const;

    int m_measurementType = 1;
    QString m_helpFile;
    TParaAttributeRecord m_loaded;
    QGroupBox *m_alignmentBox = nullptr;
    QButtonGroup *m_alignment = nullptr;
    QGroupBox *m_marginsBox = nullptr;
    QLabel *m_leftLabel = nullptr;
    QLabel *m_rightLabel = nullptr;
    QLabel *m_firstLineLabel = nullptr;
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_right = nullptr;
    QDoubleSpinBox *m_firstLine = nullptr;
    QGroupBox *m_spacingBox = nullptr;
    QLabel *m_beforeLabel = nullptr;
    QLabel *m_afterLabel = nullptr;
    QSpinBox *m_spaceBefore = nullptr;
    QSpinBox *m_spaceAfter = nullptr;
    QGroupBox *m_lineSpacingBox = nullptr;
    QComboBox *m_lineSpacingRule = nullptr;
    QLabel *m_onLabel = nullptr;
    QSpinBox *m_lineSpacing = nullptr;
    QLabel *m_headingLabel = nullptr;
    QComboBox *m_heading = nullptr;
    QCheckBox *m_default = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
};
