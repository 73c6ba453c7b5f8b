/*
 * Declares the project-management dialog as a TVylDialog that works on a TSettingsManager held by
 * reference, so the settings object has to outlive the form. Its widgets are reached through
 * public accessors, and the click handlers are public too, so a caller can drive the dialog
 * without user input. A rename is reported through ProjectRenamed with the old and then the new
 * name, and a deletion through ProjectDeleted with the removed name.
 */
#pragma once
// TManageProjectsForm: renames, deletes, sorts and describes projects and makes their
// desktop shortcuts.
#include "common/vylform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TSettingsManager;

class TManageProjectsForm : public TVylDialog {
    Q_OBJECT
public:
    // The parent is optional; without one the dialog is a top-level window.
    TManageProjectsForm(TSettingsManager &settings, QWidget *parent = nullptr);

    // Each accessor returns the pointer held in the matching member, and every one of those
    // members starts as null.
    QListWidget *ProjectsListBox() const { return m_list; }
    QCheckBox *SortedCheck() const { return m_sorted; }
    QPushButton *RenameBtn() const { return m_rename; }
    QPushButton *DeleteBtn() const { return m_delete; }
    QPushButton *CreateShortcutBtn() const { return m_shortcut; }
    QPushButton *EditDescriptionBtn() const { return m_editDescription; }
    QLineEdit *DescriptionField() const { return m_description; }
    QLineEdit *TextfileField() const { return m_textFile; }
    QLineEdit *ImageField() const { return m_image; }

    // Where shortcuts go: the desktop and the applications menu (tests set their own).
    void SetShortcutFolders(const QStringList &folders) { m_shortcutFolders = folders; }
    // The program the shortcuts start.
    void SetExecutable(const QString &path) { m_executable = path; }

    void FormShow();
    void ProjectsListBoxClick();
    void SortedCheckClick();
    void RenameBtnClick();
    void DeleteBtnClick();
    void CreateShortcutBtnClick();
    void btnEditDescriptionClick();

    void Retranslate() override;

signals:
    void ProjectRenamed(const QString &from, const QString &to);
    void ProjectDeleted(const QString &name);

private:
    void FillList();
    void SetInfo(QLineEdit *field, const QString &text);

    TSettingsManager &m_settings;
    QLabel *m_listLabel = nullptr;
    QListWidget *m_list = nullptr;
    QCheckBox *m_sorted = nullptr;
    QPushButton *m_rename = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_shortcut = nullptr;
    QPushButton *m_editDescription = nullptr;
    QPushButton *m_close = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QLabel *m_textFileLabel = nullptr;
    QLabel *m_imageLabel = nullptr;
    QLineEdit *m_description = nullptr;
    QLineEdit *m_textFile = nullptr;
    QLineEdit *m_image = nullptr;
    QStringList m_shortcutFolders;
    QString m_executable;
};
