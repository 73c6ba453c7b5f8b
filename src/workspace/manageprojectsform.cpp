/*
 * A dialog that lists the stored projects and lets the user rename, delete and describe them or
 * make launchers for them, reading and writing everything through the settings manager. The
 * constructor builds the widgets, connects them to the click handlers, sets the translated texts
 * and fills the list through FormShow. Every handler that changes the list or its selection ends
 * in ProjectsListBoxClick, which enables the buttons and fills the read-only info fields from the
 * selected project's stored texts. The open project (ProjectName) can never be deleted. Renames
 * and deletions are announced by the ProjectRenamed and ProjectDeleted signals once the settings
 * have changed.
 */
#include "workspace/manageprojectsform.h"

#include "common/appinfo.h"
#include "common/inputbox.h"
#include "common/messagebox.h"
#include "common/translator.h"
#include "settings/settingsmanager.h"
#include "workspace/desktopshortcut.h"
#include "workspace/projectcommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

TManageProjectsForm::TManageProjectsForm(TSettingsManager &settings, QWidget *parent)
    : TVylDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("ManageProjectsForm"));
    QFont enlarged = font();
    // Four points larger than the inherited font; the child widgets take on the enlarged font.
    enlarged.setPointSizeF(enlarged.pointSizeF() + 4);
    setFont(enlarged);
    resize(626, 427);
    setMinimumSize(400, 400);

    m_listLabel = new QLabel(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ProjectsListBox"));
    m_listLabel->setBuddy(m_list);
    m_sorted = new QCheckBox(this);
    m_sorted->setObjectName(QStringLiteral("SortedCheck"));
    m_rename = new QPushButton(this);
    m_rename->setObjectName(QStringLiteral("RenameBtn"));
    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("DeleteBtn"));
    m_shortcut = new QPushButton(this);
    m_shortcut->setObjectName(QStringLiteral("CreateShortcutBtn"));
    m_editDescription = new QPushButton(this);
    m_editDescription->setObjectName(QStringLiteral("btnEditDescription"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("CloseBtn"));
    m_close->setDefault(true);
    // With autoDefault off on the other buttons, Enter always presses Close, not whichever button
    // last had the focus.
    for (QPushButton *button : {m_rename, m_delete, m_shortcut, m_editDescription})
        button->setAutoDefault(false);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_sorted);
    buttons->addSpacing(8);
    for (QPushButton *button : {m_rename, m_delete, m_shortcut, m_editDescription})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(m_close);

    auto *top = new QGridLayout;
    top->addWidget(m_listLabel, 0, 0);
    top->addWidget(m_list, 1, 0);
    top->addLayout(buttons, 1, 1);
    // Only the list column stretches; the button column keeps its natural width.
    top->setColumnStretch(0, 1);

    auto *info = new QFormLayout;
    // Makes the read-only info fields, each with an object name.
    const auto field = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        return edit;
    };
    m_description = field("DescriptionField");
    m_textFile = field("TextfileField");
    m_image = field("ImageField");
    m_descriptionLabel = new QLabel(this);
    m_textFileLabel = new QLabel(this);
    m_imageLabel = new QLabel(this);
    info->addRow(m_descriptionLabel, m_description);
    info->addRow(m_textFileLabel, m_textFile);
    info->addRow(m_imageLabel, m_image);

    auto *layout = new QVBoxLayout(this);
    // Stretch 1 gives the extra height to the list and buttons, so the three info rows stay
    // compact.
    layout->addLayout(top, 1);
    layout->addLayout(info);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &TManageProjectsForm::ProjectsListBoxClick);
    connect(m_sorted, &QCheckBox::clicked, this, &TManageProjectsForm::SortedCheckClick);
    connect(m_rename, &QPushButton::clicked, this, &TManageProjectsForm::RenameBtnClick);
    connect(m_delete, &QPushButton::clicked, this, &TManageProjectsForm::DeleteBtnClick);
    connect(m_shortcut, &QPushButton::clicked, this, &TManageProjectsForm::CreateShortcutBtnClick);
    connect(m_editDescription, &QPushButton::clicked, this, &TManageProjectsForm::btnEditDescriptionClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    // The two folders where CreateShortcutBtnClick writes launchers; an empty path is skipped
    // there.
    m_shortcutFolders = {QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                         QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)};
    m_executable = QCoreApplication::applicationFilePath();

    Retranslate();
    // The list is filled and the current project selected before the dialog is first shown.
    FormShow();
    // Centred on the parent's top-level window frame; without a parent, Qt places it.
    if (parent) {
        const QRect area = parent->window()->frameGeometry();
        move(area.center() - rect().center());
    }
}

void TManageProjectsForm::Retranslate()
{
    setWindowTitle(_("Manage projects"));
    m_listLabel->setText(_("Projects:"));
    m_sorted->setText(_("Sort projects"));
    m_sorted->setToolTip(_("Select this option if you want the projects in the list to be sorted alphabetically"));
    m_rename->setText(_("Rename Project"));
    m_delete->setText(_("Delete Project"));
    m_shortcut->setText(_("Create Shortcut"));
    m_shortcut->setToolTip(_("Make a launcher on the desktop and in the applications menu that starts this project"));
    m_editDescription->setText(_("Edit Description"));
    m_close->setText(_("Close"));
    m_descriptionLabel->setText(_("Description:"));
    m_textFileLabel->setText(_("Textfile:"));
    m_imageLabel->setText(_("Image:"));
}

void TManageProjectsForm::FillList()
{
    // Clearing and refilling would fire itemSelectionChanged on a half-built list, so signals are
    // blocked and each caller runs ProjectsListBoxClick itself afterwards.
    const QSignalBlocker block(m_list);
    m_list->clear();
    QStringList names = m_settings.ProjectNames();
    // Sorted without regard to case; unchecked, the order is the one ProjectNames returns.
    if (m_sorted->isChecked())
        names.sort(Qt::CaseInsensitive);
    m_list->addItems(names);
}

void TManageProjectsForm::FormShow()
{
    {
        const QSignalBlocker block(m_sorted);
        // The stored sort choice is set on the box before FillList reads it.
        m_sorted->setChecked(m_settings.SortProjects());
    }
    FillList();
    const QList<QListWidgetItem *> current = m_list->findItems(m_settings.ProjectName(), Qt::MatchExactly);
    // The open project is selected only when it has a name and is found; otherwise nothing is
    // selected and the buttons stay disabled.
    if (!current.isEmpty() && !m_settings.ProjectName().isEmpty())
        m_list->setCurrentItem(current.first());
    ProjectsListBoxClick();
}

void TManageProjectsForm::SetInfo(QLineEdit *field, const QString &text)
{
    field->setText(text);
    field->setToolTip(text);
    // A long path shows from its start; the tooltip holds the whole text.
    field->setCursorPosition(0);
}

void TManageProjectsForm::ProjectsListBoxClick()
{
    QListWidgetItem *item = m_list->currentItem();
    // An item can be current without being selected (as after DeleteBtnClick), so both are
    // required.
    const bool selected = item && item->isSelected();
    m_rename->setEnabled(selected);
    m_shortcut->setEnabled(selected);
    m_editDescription->setEnabled(selected);
    // The open project cannot be deleted; DeleteBtnClick checks this again.
    m_delete->setEnabled(selected && item->text() != m_settings.ProjectName());
    // With no selection all three fields are cleared.
    const QString name = selected ? item->text() : QString();
    SetInfo(m_description, selected ? m_settings.ReadProjectText(name, QStringLiteral("Description")) : QString());
    SetInfo(m_textFile, selected ? m_settings.ReadProjectText(name, QStringLiteral("LastEditFile")) : QString());
    SetInfo(m_image, selected ? m_settings.ReadProjectText(name, QStringLiteral("LastPictFile")) : QString());
}

void TManageProjectsForm::SortedCheckClick()
{
    // The choice is stored at once, not when the dialog closes.
    m_settings.SetSortProjects(m_sorted->isChecked());
    // FillList destroys the items, so the selection is carried across by its text and found again
    // afterwards.
    const QString current = m_list->currentItem() ? m_list->currentItem()->text() : QString();
    FillList();
    const QList<QListWidgetItem *> found = m_list->findItems(current, Qt::MatchExactly);
    if (!current.isEmpty() && !found.isEmpty())
        m_list->setCurrentItem(found.first());
    ProjectsListBoxClick();
}

void TManageProjectsForm::RenameBtnClick()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString oldName = item->text();
    QString newName;
    if (!InputQuery(_("Rename project"), _("Enter a new name for this project:") + QLatin1Char(' '), newName, this))
        return;
    // A change of letter case only is no rename.
    if (newName.compare(oldName, Qt::CaseInsensitive) == 0)
        return;
    if (!ProjectCommands::IsValidProjectName(newName)) {
        ShowMessage(_("This project name contains one or more invalid characters"), _("Invalid project name"),
                    QMessageBox::Ok, QMessageBox::Critical, this);
        return;
    }
    // Any name equal without regard to case counts as taken; the old name itself was already ruled
    // out above.
    for (const QString &name : m_settings.ProjectNames()) {
        if (name.compare(newName, Qt::CaseInsensitive) == 0) {
            ShowMessage(_("Project %1 already exists").arg(newName), _("Rename project"), QMessageBox::Ok,
                        QMessageBox::Warning, this);
            return;
        }
    }
    // After a refill the renamed project may sort elsewhere, so the same row index is reselected,
    // clamped to the last row.
    const int row = m_list->currentRow();
    m_settings.RenameProject(oldName, newName);
    // Emitted after the settings hold the new name, so receivers already read the renamed project.
    emit ProjectRenamed(oldName, newName);
    FillList();
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    ProjectsListBoxClick();
}

void TManageProjectsForm::DeleteBtnClick()
{
    QListWidgetItem *item = m_list->currentItem();
    // Guards repeat the button's enabled state, so the open project is never deleted.
    if (!item || !item->isSelected() || item->text() == m_settings.ProjectName())
        return;
    const QString name = item->text();
    if (ShowMessage(_("Do you really want to delete project %1?").arg(name), _("Delete project"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, this) != QMessageBox::Yes)
        return;
    m_settings.DeleteProject(name);
    emit ProjectDeleted(name);
    // takeItem hands the item over and delete frees it; the other items keep their order, with no
    // refill.
    delete m_list->takeItem(m_list->row(item));
    m_list->clearSelection();
    // With no current item, ProjectsListBoxClick disables the buttons and blanks the fields.
    m_list->setCurrentItem(nullptr);
    ProjectsListBoxClick();
}

void TManageProjectsForm::CreateShortcutBtnClick()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString name = item->text();
    const QString title = AppInfo::ApplicationTitle();
    // For a project "Notes" this gives the application title, " - ", the translated "Project", a
    // space and "Notes".
    const QString description = title + QStringLiteral(" - ") + _("Project") + QLatin1Char(' ') + name;
    QStringList written;
    QStringList errors;
    // One launcher per folder; each failure is collected with its folder in front, so one folder's
    // error does not stop the other.
    for (const QString &folder : m_shortcutFolders) {
        if (folder.isEmpty())
            continue;
        QString path;
        QString error;
        if (DesktopShortcut::Write(folder, title, name, m_executable, description,
                                   QString::fromLatin1(AppInfo::DesktopId), &path, &error))
            written << path;
        else
            errors << folder + QStringLiteral(": ") + error;
    }
    // A single error shows only the errors, even if the other folder got its launcher.
    if (!errors.isEmpty())
        ShowMessage(_("The shortcut could not be made:") + QLatin1Char('\n') + errors.join(QLatin1Char('\n')),
                    _("Create Shortcut"), QMessageBox::Ok, QMessageBox::Warning, this);
    else
        ShowMessage(_("Shortcuts made:") + QLatin1Char('\n') + written.join(QLatin1Char('\n')), _("Create Shortcut"),
                    QMessageBox::Ok, QMessageBox::Information, this);
}

void TManageProjectsForm::btnEditDescriptionClick()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString name = item->text();
    // The input box starts with the stored description; cancelling leaves it unchanged.
    QString description = m_settings.ReadProjectText(name, QStringLiteral("Description"));
    if (!InputQuery(_("Edit project description"), _("Edit the description of this project:") + QLatin1Char(' '),
                    description, this))
        return;
    m_settings.WriteProjectText(name, QStringLiteral("Description"), description);
    // The field is updated from the entered text without reading the settings again.
    SetInfo(m_description, description);
}
