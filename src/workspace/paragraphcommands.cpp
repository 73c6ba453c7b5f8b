/*
 * Builds the three paragraph actions and the ruler, and runs the paragraph and tab dialogs on the
 * editor's current paragraph. Each dialog is filled from that paragraph and run through Run, so a
 * static answerer can answer instead of the user. On OK its values are written inside one edit
 * block, then the after-change callback fires, the ruler is refreshed and focus goes back to the
 * editor. The ruler's unit and visibility come from the settings in ApplySettings, and the toggle
 * action writes visibility back to them.
 */
#include "workspace/paragraphcommands.h"

#include "common/actionmanager.h"
#include "editor/paradialog.h"
#include "editor/paraunits.h"
#include "editor/richedit.h"
#include "editor/ruler.h"
#include "editor/tabsdialog.h"
#include "settings/settingsmanager.h"

#include "common/messagebox.h"
#include "common/translator.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
// One answerer serves all instances; while it is empty, the dialogs run modally with exec.
TParagraphCommands::DialogAnswerer &Answerer()
{
    static TParagraphCommands::DialogAnswerer answerer;
    return answerer;
}


// The help file beside the program, or nothing when there is none (the dialogs then hide Help).
QString ExistingHelpFile(TSettingsManager &settings)
{
    // HelpFilePath is taken as relative to the program's folder.
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + settings.HelpFilePath();
    return QFileInfo::exists(path) ? path : QString();
}
}

void TParagraphCommands::SetDialogAnswerer(DialogAnswerer answerer)
{
    Answerer() = std::move(answerer);
}

TParagraphCommands::TParagraphCommands(TVylRichEdit *editor, QVBoxLayout *editorColumn, TSettingsManager &settings,
                                       TActionManager &actions, QObject *parent)
    : QObject(parent), m_editor(editor), m_settings(settings)
{
    m_paraOptions = actions.Create(QStringLiteral("ParaOptionsActn"), "&Paragraph...", nullptr,
                                   QKeySequence(Qt::Key_F8), QStringLiteral("format-indent-more"));
    m_tabSettings = actions.Create(QStringLiteral("TabSettingsActn"), "&Tabs...", nullptr,
                                   QKeySequence(Qt::SHIFT | Qt::Key_F8));
    m_showRuler = actions.Create(QStringLiteral("actShowEditorRuler"), "Show/Hide Ruler", nullptr,
                                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    m_showRuler->setCheckable(true);
    connect(m_paraOptions, &QAction::triggered, this, &TParagraphCommands::ParaOptionsActnExecute);
    connect(m_tabSettings, &QAction::triggered, this, &TParagraphCommands::TabSettingsActnExecute);
    connect(m_showRuler, &QAction::triggered, this, &TParagraphCommands::actShowEditorRulerExecute);

    // The ruler is parented to the column's widget and inserted at index 0, above the editor; it
    // stays hidden until ApplySettings or the toggle shows it.
    m_ruler = new TVylRichEditRuler(editorColumn->parentWidget());
    editorColumn->insertWidget(0, m_ruler);
    m_ruler->hide();
    m_ruler->SetRichEdit(editor);
    // Focus requests from the ruler go through FocusEditor, so the window's callback is used when
    // one is set.
    m_ruler->SetFocusEditor([this] { FocusEditor(); });
    // Edits made on the ruler trigger the same after-change callback as the dialogs.
    connect(m_ruler, &TVylRichEditRuler::ParagraphChanged, this, [this] {
        if (m_after)
            m_after();
    });
}

void TParagraphCommands::ApplySettings()
{
    // The unit is set even while the ruler is hidden, but its contents are read from the editor
    // only when it is shown.
    m_ruler->SetUnit(m_settings.MeasurementType());
    const bool visible = m_settings.EditorRulerVisible();
    m_showRuler->setChecked(visible);
    m_ruler->setVisible(visible);
    if (visible)
        m_ruler->UpdateFromEditor();
}

void TParagraphCommands::actShowEditorRulerExecute()
{
    // A checkable action has already flipped its state when triggered, so isChecked gives the new
    // visibility, which is also stored.
    const bool visible = m_showRuler->isChecked();
    m_ruler->setVisible(visible);
    m_settings.SetEditorRulerVisible(visible);
    if (visible)
        m_ruler->UpdateFromEditor();
}

void TParagraphCommands::RefreshRuler()
{
    if (m_ruler->isVisible())
        m_ruler->UpdateFromEditor();
}

void TParagraphCommands::FocusEditor()
{
    if (m_focusEditor)
        m_focusEditor();
    else
        m_editor->setFocus(Qt::OtherFocusReason);
}

// An answerer's return value replaces the result of exec.
int TParagraphCommands::Run(QDialog &dialog)
{
    if (Answerer())
        return Answerer()(dialog);
    return dialog.exec();
}

void TParagraphCommands::ParaOptionsActnExecute()
{
    TRtfParaDialog dialog(m_editor->window());
    dialog.SetMeasurementType(m_settings.MeasurementType());
    dialog.SetHelpFile(ExistingHelpFile(m_settings));
    TParaAttributes paragraph = m_editor->Paragraph();
    // The record from before the dialog is kept so it can be compared with the dialog's values and
    // passed to the write.
    const TParaAttributeRecord before = paragraph.Record();
    dialog.Load(before);
    if (Run(dialog) == QDialog::Accepted) {
        const TParaAttributeRecord after = dialog.Values();
        // Every change of one OK is one undo step; an OK that changes nothing touches nothing.
        if (!(after == before)) {
            QTextCursor step(m_editor->document());
            step.beginEditBlock();
            ParaUnits::WriteChangedParagraph(paragraph, before, after);
            step.endEditBlock();
        }
        if (m_after)
            m_after();
        // Defaults are stored and flushed whenever the box is ticked, even on an OK that changed
        // nothing.
        if (dialog.SetAsDefault()) {
            m_settings.StoreParagraphDefaults();
            if (!m_settings.Storage().flush())
                ShowMessage(_("The settings could not be written to %1:").arg(m_settings.Storage().fileName()) +
                            QLatin1Char('\n') + m_settings.Storage().errorString());
        }
        RefreshRuler();
    }
    FocusEditor();
}

void TParagraphCommands::TabSettingsActnExecute()
{
    TRtfTabsDialog dialog(m_editor->window());
    dialog.SetMeasurementType(m_settings.MeasurementType());
    dialog.SetHelpFile(ExistingHelpFile(m_settings));
    TParaAttributes paragraph = m_editor->Paragraph();
    dialog.Load(paragraph.TabStops());
    if (Run(dialog) == QDialog::Accepted) {
        // The tab stops are always written on OK, in one undo step; the callback runs only when
        // the document reports itself as modified.
        QTextCursor step(m_editor->document());
        step.beginEditBlock();
        paragraph.SetTabStops(dialog.Stops());
        step.endEditBlock();
        if (m_editor->document()->isModified() && m_after)
            m_after();
        RefreshRuler();
    }
    FocusEditor();
}
