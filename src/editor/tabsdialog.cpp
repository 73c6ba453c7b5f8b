/*
 * Edits a list of tab stops. The controls are a position field with a unit label, a list of
 * positions, alignment and leader radio groups, and Set / Clear / Clear All buttons. The stops
 * live in m_stops. After each change to them, FillList rebuilds the list's text and SelectStop
 * copies the chosen stop into the controls. Load replaces the whole list and SetMeasurementType
 * reformats it. Keys in the position field move through the list and trigger Set.
 */
#include "editor/tabsdialog.h"

#include "common/messagebox.h"
#include "common/textmark.h"
#include "common/translator.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Each index is the radio button id and the stop's alignment value; index 4 (Bar) disables the
// leader group. The names are only marked here and are translated in Retranslate.
const char *const AlignmentNames[] = {N_("Left"), N_("Center"), N_("Right"), N_("Decimal"), N_("Bar")};
// Each index is the radio button id and the stop's leader value.
const char *const LeaderNames[] = {N_("&1 None"), N_("&2 ........."), N_("&3 ---------"), N_("&4 _____")};

QButtonGroup *RadioGroup(QGroupBox *box, int count)
{
    auto *group = new QButtonGroup(box);
    auto *grid = new QGridLayout(box);
    for (int i = 0; i < count; ++i) {
        auto *button = new QRadioButton(box);
        group->addButton(button, i);
        // Button i goes to row i / 2, column i % 2, so the five alignments fill three rows and Bar
        // stands alone in the last one.
        grid->addWidget(button, i / 2, i % 2); // two columns
    }
    return group;
}
}

TRtfTabsDialog::TRtfTabsDialog(QWidget *parent) : TVylDialog(parent)
{
    setObjectName(QStringLiteral("RtfTabsDialog"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    layout->addLayout(left);
    m_positionLabel = new QLabel(this);
    m_position = new QLineEdit(this);
    m_position->setObjectName(QStringLiteral("TabPosEdit"));
    m_positionLabel->setBuddy(m_position);
    m_unitLabel = new QLabel(this);
    auto *positionRow = new QHBoxLayout;
    positionRow->addWidget(m_position, 1);
    positionRow->addWidget(m_unitLabel);
    left->addWidget(m_positionLabel);
    left->addLayout(positionRow);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("TabsListBox"));
    left->addWidget(m_list, 1);

    auto *middle = new QVBoxLayout;
    layout->addLayout(middle);
    m_alignmentBox = new QGroupBox(this);
    m_alignmentBox->setObjectName(QStringLiteral("AlignmentGroup"));
    m_alignment = RadioGroup(m_alignmentBox, 5);
    m_leaderBox = new QGroupBox(this);
    m_leaderBox->setObjectName(QStringLiteral("LeaderGroup"));
    m_leader = RadioGroup(m_leaderBox, 4);
    middle->addWidget(m_alignmentBox);
    middle->addWidget(m_leaderBox);
    middle->addStretch(1);

    auto *buttons = new QVBoxLayout;
    layout->addLayout(buttons);
    auto button = [this, buttons](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        // A button without autoDefault does not become the dialog's default when it takes focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_set = button("btnSet");
    m_clear = button("btnClear");
    m_clearAll = button("btnClearAll");
    buttons->addSpacing(12);
    m_ok = button("btnOK");
    m_cancel = button("btnCancel");
    m_help = button("btnHelp");
    buttons->addStretch(1);
    // The Help button stays hidden until SetHelpFile supplies a non-empty path.
    m_help->hide();

    connect(m_set, &QPushButton::clicked, this, &TRtfTabsDialog::SetClick);
    connect(m_clear, &QPushButton::clicked, this, &TRtfTabsDialog::ClearClick);
    connect(m_clearAll, &QPushButton::clicked, this, &TRtfTabsDialog::ClearAllClick);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile)); });
    connect(m_position, &QLineEdit::textChanged, this, &TRtfTabsDialog::UpdateButtons);
    // SelectStop blocks the list's signals, so only user-driven row changes reach this handler.
    // Focus moves to the position field only when the list itself had focus.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        const bool listHadFocus = m_list->hasFocus();
        SelectStop(row);
        if (listHadFocus)
            m_position->setFocus(Qt::OtherFocusReason);
    });
    connect(m_alignment, &QButtonGroup::idClicked, this, &TRtfTabsDialog::AlignmentClick);
    m_position->installEventFilter(this);

    // Centimetres is the default until the caller sets a type; Load({}) starts with no stops and
    // Left / None checked.
    SetMeasurementType(1);
    Retranslate();
    Load({});
}

void TRtfTabsDialog::Retranslate()
{
    setWindowTitle(_("Tabs"));
    m_positionLabel->setText(_("&Tabposition"));
    m_alignmentBox->setTitle(_("Ali&gnment"));
    for (int i = 0; i < 5; ++i)
        m_alignment->button(i)->setText(_(AlignmentNames[i]));
    m_leaderBox->setTitle(_("&Leader"));
    for (int i = 0; i < 4; ++i)
        m_leader->button(i)->setText(_(LeaderNames[i]));
    m_set->setText(_("&Set"));
    m_clear->setText(_("Cl&ear"));
    m_clearAll->setText(_("Clear &All"));
    m_ok->setText(_("&OK"));
    m_cancel->setText(_("&Cancel"));
    m_help->setText(_("&Help"));
}

void TRtfTabsDialog::SetMeasurementType(int type)
{
    m_measurementType = type;
    // The label shows the unit suffix without surrounding whitespace.
    m_unitLabel->setText(ParaUnits::UnitSuffix(type).trimmed());
    // The stops already in the list are reformatted in the new unit.
    FillList();
}

void TRtfTabsDialog::SetHelpFile(const QString &helpFile)
{
    m_helpFile = helpFile;
    m_help->setVisible(!helpFile.isEmpty());
}

void TRtfTabsDialog::Load(const QList<TextFormat::TabStop> &stops)
{
    m_stops = ParaUnits::TTabStopList(stops);
    FillList();
    // A non-empty list shows its first stop; an empty one resets the field and both groups.
    if (m_stops.Count() > 0) {
        SelectStop(0);
    } else {
        m_position->clear();
        m_alignment->button(0)->setChecked(true);
        m_leader->button(0)->setChecked(true);
        AlignmentClick();
    }
    UpdateButtons();
}

void TRtfTabsDialog::FillList()
{
    // Signals are blocked so that rebuilding does not fire currentRowChanged into SelectStop. The
    // old row is capped at the new last row; an empty list gives -1, which means no current row.
    const int row = m_list->currentRow();
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const TextFormat::TabStop &stop : m_stops.Stops())
        m_list->addItem(ParaUnits::FormatTabPosition(stop.positionPt, m_measurementType));
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
}

void TRtfTabsDialog::UpdateButtons()
{
    // Set and Clear depend only on the field holding text, although Clear acts on the list's
    // current row.
    const bool hasText = !m_position->text().isEmpty();
    m_set->setEnabled(hasText);
    m_clear->setEnabled(hasText);
}

void TRtfTabsDialog::AlignmentClick()
{
    // A bar is a line, not a run of leader characters.
    m_leaderBox->setEnabled(m_alignment->checkedId() != 4);
}

void TRtfTabsDialog::SelectStop(int index)
{
    // Any out-of-range index, including -1 from Clear All, empties the field and the list
    // selection and leaves the radio groups as they were.
    if (index < 0 || index >= m_stops.Count()) {
        m_position->clear();
        const QSignalBlocker block(m_list);
        m_list->setCurrentRow(-1);
        return;
    }
    const TextFormat::TabStop &stop = m_stops.Stops().at(index);
    {
        const QSignalBlocker block(m_list);
        m_list->setCurrentRow(index);
    }
    m_position->setText(ParaUnits::FormatTabPosition(stop.positionPt, m_measurementType));
    // Values outside the groups' id ranges are clamped to the nearest button.
    if (QAbstractButton *b = m_alignment->button(std::clamp(stop.alignment, 0, 4)))
        b->setChecked(true);
    if (QAbstractButton *b = m_leader->button(std::clamp(stop.leader, 0, 3)))
        b->setChecked(true);
    AlignmentClick();
    // Selecting the whole text lets typing replace the shown position.
    m_position->selectAll();
}

bool TRtfTabsDialog::SetClick()
{
    // An empty result means the text could not be parsed as a position in the current unit.
    const std::optional<int> position = ParaUnits::ParseTabPosition(m_position->text(), m_measurementType);
    if (!position) {
        ShowMessage(_("This is not a valid tab stop."), QString(), QMessageBox::Ok, QMessageBox::Critical, this);
        return false;
    }
    // checkedId is -1 when no button is checked; that case falls back to Left.
    const int alignment = std::max(0, m_alignment->checkedId());
    // A bar has no leader (its group is disabled).
    const int leader = alignment == 4 ? 0 : std::max(0, m_leader->checkedId());
    // A negative index means the stop was refused.
    const int index = m_stops.Set(*position, alignment, leader);
    if (index < 0) {
        // A paragraph holds at most 32 stops.
        QApplication::beep();
        return false;
    }
    // The list is rebuilt before selecting, so the returned index points at the stop where it now
    // sits.
    FillList();
    SelectStop(index);
    return true;
}

void TRtfTabsDialog::ClearClick()
{
    // Clear returns the row to show next, and SelectStop empties the controls when that row is out
    // of range.
    const int next = m_stops.Clear(m_list->currentRow());
    FillList();
    SelectStop(next);
}

void TRtfTabsDialog::ClearAllClick()
{
    m_stops.ClearAll();
    FillList();
    SelectStop(-1);
}

bool TRtfTabsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Up and Down without Alt step through the list and are consumed even at either end. Return
    // and Enter run Set and are consumed, so they do not reach the dialog's default handling;
    // Set's result is ignored.
    if (watched == m_position && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool alt = key->modifiers().testFlag(Qt::AltModifier);
        const int row = m_list->currentRow();
        if (key->key() == Qt::Key_Down && !alt) {
            if (row + 1 < m_stops.Count())
                SelectStop(row + 1);
            return true;
        }
        if (key->key() == Qt::Key_Up && !alt) {
            if (row > 0)
                SelectStop(row - 1);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SetClick();
            return true;
        }
    }
    return TVylDialog::eventFilter(watched, event);
}
