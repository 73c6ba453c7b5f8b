#pragma once
// TEditAutoCorrectionsForm: the window "Edit autoreplacements list". It shows the whole
// list in the store's order, finds an entry as its source is typed, adds, changes and
// deletes entries, and imports or exports the list as a tab-separated file. It stays open
// beside the main window; each time it becomes active it brings in what changed in the list
// meanwhile (the rows whose uses were counted while typing, or the whole list, read on
// another thread, when another program wrote it), so usage counts made while typing show. A selection in the editor is
// offered as a new entry.
#include "common/vylform.h"
#include "typingaids/autoreplacebase.h"

#include <QFutureWatcher>
#include <QList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TAutoReplaceListModel;
class TSettingsManager;
class TVylAutoReplaceBase;

class TEditAutoCorrectionsForm : public TVylDialog
{
    Q_OBJECT
public:
    TEditAutoCorrectionsForm(TVylAutoReplaceBase *store, TSettingsManager &settings,
                             std::function<QString()> editorSelection, QWidget *parent = nullptr);
    ~TEditAutoCorrectionsForm() override;

    void Retranslate() override;
    // Puts the text into both edits and gives the source the focus.
    void OfferSelection(const QString &text);
    void CentreOver(QWidget *window);

    QLineEdit *edAutoText() const { return m_edAutoText; }
    QLineEdit *edReplaceText() const { return m_edReplaceText; }
    QLabel *lblCount() const { return m_lblCount; }
    QTableView *sgAutoCorrect() const { return m_grid; }
    TAutoReplaceListModel *Model() const { return m_model; }
    QPushButton *btnAdd() const { return m_btnAdd; }
    QPushButton *btnDelete() const { return m_btnDelete; }
    int CurrentRow() const;
    int PageSize() const { return m_pageSize; }

    void btnAddClick();
    void btnDeleteClick();
    void btnImportClick();
    void btnExportClick();

signals:
    void Closed();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormClose();
    bool OpeningCheck();
    void FillGrid();
    // Brings the grid up to date with the list: only the rows that changed since it was
    // filled, or all of it when the store cannot say which.
    void RefreshGrid();
    // The rows named by the store's change log since the grid's stamp.
    void ApplyChanges(const QStringList &sources);
    // Another program wrote the list: it is read again on another thread while the grid
    // and the keys go on with what they hold, then swapped in with what changed meanwhile.
    void ReloadInBackground();
    void BackgroundReloadDone();
    void FormActivate();
    void EditChange();
    void SelectRow(int row, bool updating);
    void RowSelected(int row);
    bool EditKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void SetColumnWidths();
    void UpdatePageSize();
    void ShowCount();
    bool StoreUsable() const;

    TVylAutoReplaceBase *m_store;
    TSettingsManager &m_settings;
    std::function<QString()> m_editorSelection;
    TAutoReplaceListModel *m_model = nullptr;

    QLabel *m_lblReplace = nullptr;
    QLabel *m_lblWith = nullptr;
    QLineEdit *m_edAutoText = nullptr;
    QLineEdit *m_edReplaceText = nullptr;
    QLabel *m_lblCount = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_btnAdd = nullptr;
    QPushButton *m_btnDelete = nullptr;
    QPushButton *m_btnImport = nullptr;
    QPushButton *m_btnExport = nullptr;
    QPushButton *m_btnClose = nullptr;
    QPushButton *m_helpBtn = nullptr;

    int m_pageSize = 1;
    bool m_updating = false;
    bool m_noFileMessageShown = false;
    // The list was read when the window was shown: the activation that follows need not
    // read it again.
    bool m_filledOnShow = false;
    // The list's change stamp when the grid was last brought up to date (0: never).
    quint64 m_gridStamp = 0;
    // The read of the whole list on another thread, and the stamp taken before it began.
    using TRead = std::pair<bool, QList<TAutoReplaceInfo>>;
    QFutureWatcher<TRead> *m_reading = nullptr;
    quint64 m_readingStamp = 0;
    QString m_readingFile;
    bool m_closed = false;
};
