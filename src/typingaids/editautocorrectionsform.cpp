/*
 * Edits the autoreplacement list held by a store, with a table model mirroring the store, two line
 * edits for source and replacement, and buttons to add, delete, import and export. The first show
 * fills the whole grid. Each later activation re-reads the file name from the settings and brings
 * in only the rows changed since m_gridStamp, or starts a whole read on another thread when the
 * change log cannot say which rows changed. The shared flag m_updating stops a change of current
 * row from being copied into the edits. EditChange keeps the buttons and the selection in step
 * with what the edits hold.
 */
#include "typingaids/editautocorrectionsform.h"

#include "common/filedialogs.h"
#include "common/fileutil.h"
#include "common/helprequest.h"
#include "common/messagebox.h"
#include "common/translator.h"
#include "settings/settingsmanager.h"
#include "typingaids/autocorrectrules.h"
#include "typingaids/autoreplacelistmodel.h"
#include "typingaids/autoreplacesql.h"
#include "typingaids/autoreplacetsv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {
// Passed unchanged to ShowFileDialog by both import and export, so the two dialogs offer the same
// choices.
const QString TsvFilter = QStringLiteral("Tab-separated text (*.tsv;*.txt)|*.tsv;*.txt|All files (*.*)|*.*");
}

// The store may be null and editorSelection may be empty; every use of either checks first.
// Qt::Window makes the dialog a top-level window of its own.
TEditAutoCorrectionsForm::TEditAutoCorrectionsForm(TVylAutoReplaceBase *store, TSettingsManager &settings,
                                                   std::function<QString()> editorSelection, QWidget *parent)
    : TVylDialog(parent, Qt::Window), m_store(store), m_settings(settings),
      m_editorSelection(std::move(editorSelection))
{
    setObjectName(QStringLiteral("EditAutoCorrectionsForm"));
    // Non-modal, so the user can go on typing in the main window while the list stays open.
    setModal(false);
    QFont larger = font();
    // Four points larger than the inherited font; the children take it too, so the row height
    // worked out below already uses the larger size.
    larger.setPointSizeF(larger.pointSizeF() + 4);
    setFont(larger);

    m_lblReplace = new QLabel(this);
    m_edAutoText = new QLineEdit(this);
    m_edAutoText->setObjectName(QStringLiteral("edAutoText"));
    // The buddy lets the '&' mnemonic set in Retranslate move the focus to this edit.
    m_lblReplace->setBuddy(m_edAutoText);
    m_lblWith = new QLabel(this);
    m_edReplaceText = new QLineEdit(this);
    m_edReplaceText->setObjectName(QStringLiteral("edReplaceText"));
    m_lblWith->setBuddy(m_edReplaceText);
    m_lblCount = new QLabel(this);
    m_lblCount->setObjectName(QStringLiteral("lblCount"));
    m_lblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_model = new TAutoReplaceListModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("sgAutoCorrect"));
    m_grid->setModel(m_model);
    // Whole rows, one at a time, and no editing in place: every change goes through the two edits
    // and the buttons.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    // Fixed row heights let the view skip measuring 100,000 rows.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One text line plus 4 pixels per row; UpdatePageSize divides the viewport height by this same
    // value.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->setWordWrap(false);
    // The replacement column takes what the view has left, with or without a scroll bar,
    // so the usage count is always in sight.
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setTabKeyNavigation(false);
    // Out of the Tab order; a click selects a row and the source edit keeps the keyboard.
    m_grid->setFocusPolicy(Qt::NoFocus);
    // Moving the current row copies that row into the edits through RowSelected, unless m_updating
    // is set.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { RowSelected(current.row()); });
    // Gives the keyboard back to the source edit, so typing goes on after a click in the grid.
    connect(m_grid, &QAbstractItemView::clicked, this, [this] { m_edAutoText->setFocus(); });

    // Builds a named button with autoDefault off, so only the one marked default reacts to Enter.
    auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_btnAdd = button("btnAdd");
    // Enter pressed in either edit presses Add.
    m_btnAdd->setDefault(true);
    m_btnDelete = button("btnDelete");
    m_btnImport = button("btnImport");
    m_btnExport = button("btnExport");
    m_btnClose = button("BtnClose");
    m_helpBtn = button("HelpBtn");
    // The help's page on the typing aids; F1 finds it through the property too.
    constexpr int HelpContext = 600;
    setProperty("helpContext", HelpContext);
    connect(m_helpBtn, &QPushButton::clicked, this, [] { HelpRequest::ShowTopic(HelpContext); });
    // These stay disabled until EditChange finds a usable store.
    for (QPushButton *b : {m_btnAdd, m_btnDelete, m_btnImport, m_btnExport})
        b->setEnabled(false);
    connect(m_btnAdd, &QPushButton::clicked, this, &TEditAutoCorrectionsForm::btnAddClick);
    connect(m_btnDelete, &QPushButton::clicked, this, &TEditAutoCorrectionsForm::btnDeleteClick);
    connect(m_btnImport, &QPushButton::clicked, this, &TEditAutoCorrectionsForm::btnImportClick);
    connect(m_btnExport, &QPushButton::clicked, this, &TEditAutoCorrectionsForm::btnExportClick);
    // Close only rejects; the finished signal then runs FormClose, as Escape and the close box
    // also do.
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, &TEditAutoCorrectionsForm::FormClose);

    // The count sits to the right of the source edit, and the replacement edit spans both of the
    // other columns.
    auto *edits = new QGridLayout;
    edits->addWidget(m_lblReplace, 0, 0);
    edits->addWidget(m_edAutoText, 0, 1);
    edits->addWidget(m_lblCount, 0, 2);
    edits->addWidget(m_lblWith, 1, 0);
    edits->addWidget(m_edReplaceText, 1, 1, 1, 2);
    edits->setColumnStretch(1, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_btnAdd, m_btnDelete, m_btnImport, m_btnExport})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    buttons->addWidget(m_helpBtn);
    auto *body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(edits);
    layout->addLayout(body, 1);

    for (QLineEdit *edit : {m_edAutoText, m_edReplaceText}) {
        // The filter turns arrow and page keys in the edits into grid navigation; see EditKeyDown.
        edit->installEventFilter(this);
        // Each keystroke re-runs EditChange, which re-enables the buttons and moves the selection
        // to the typed source.
        connect(edit, &QLineEdit::textChanged, this, &TEditAutoCorrectionsForm::EditChange);
    }
    setMinimumSize(495, 330);
    resize(560, 420);
    Retranslate();
}

// FormClose clears the editor-open flag too; clearing it here as well covers a form destroyed
// without finishing.
TEditAutoCorrectionsForm::~TEditAutoCorrectionsForm()
{
    if (m_store)
        m_store->SetEditorOpen(false);
}

void TEditAutoCorrectionsForm::Retranslate()
{
    setWindowTitle(_("Edit autoreplacements list"));
    m_lblReplace->setText(_("&Replace:"));
    m_lblWith->setText(_("&With:"));
    m_btnAdd->setText(_("&Add"));
    m_btnDelete->setText(_("&Delete"));
    m_btnImport->setText(_("&Import..."));
    m_btnExport->setText(_("E&xport..."));
    m_btnClose->setText(_("&Close"));
    m_helpBtn->setText(_("&Help"));
}

// Aligns the centres of the two windows. Example: the other frame is centred at (500, 400) and
// this is 560 by 420, whose rect centre is (279, 209), so the dialog moves to (221, 191).
void TEditAutoCorrectionsForm::CentreOver(QWidget *window)
{
    if (!window)
        return;
    move(window->frameGeometry().center() - rect().center());
}

int TEditAutoCorrectionsForm::CurrentRow() const
{
    // -1 when no row is current, for example on an empty list.
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
}

bool TEditAutoCorrectionsForm::StoreUsable() const
{
    // A store can take edits only when it exists, is active and names a file.
    return m_store && m_store->Active() && !m_store->FileName().isEmpty();
}

// ---- showing and activation ----------------------------------------------------------------

void TEditAutoCorrectionsForm::showEvent(QShowEvent *event)
{
    TVylDialog::showEvent(event);
    // Shows that come from the window system, such as a restore from minimised, do not re-read the
    // list.
    if (event->spontaneous())
        return;
    SetColumnWidths();
    UpdatePageSize();
    OpeningCheck();
    FillGrid();
    // The activation that follows this show then skips RefreshGrid, since the grid was just
    // filled.
    m_filledOnShow = true;
    m_edAutoText->setFocus();
}

void TEditAutoCorrectionsForm::changeEvent(QEvent *event)
{
    TVylDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TEditAutoCorrectionsForm::FormActivate()
{
    // The options or another project may have named another file meanwhile.
    if (m_store) {
        const QString recorded = m_settings.AutoReplaceFile();
        // The store may settle on a name other than the recorded one; that name is written back so
        // settings and store agree.
        m_store->SetFileName(recorded);
        if (m_store->FileName() != recorded)
            m_settings.SetAutoReplaceFile(m_store->FileName());
    }
    OpeningCheck();
    if (!m_filledOnShow)
        RefreshGrid();
    m_filledOnShow = false;
    // A non-empty editor selection replaces the edits on every activation.
    const QString selection = m_editorSelection ? m_editorSelection() : QString();
    if (!selection.isEmpty())
        OfferSelection(selection);
    // The reloaded grid and the buttons follow what the edits hold.
    EditChange();
    m_edAutoText->setFocus();
    m_edAutoText->selectAll();
}

// True only when a store exists and the file named in the settings exists on disk. Otherwise the
// grid is emptied, the buttons are disabled and the message is shown once for the life of the
// form.
bool TEditAutoCorrectionsForm::OpeningCheck()
{
    const QString file = m_settings.AutoReplaceFile();
    if (m_store && !file.isEmpty() && QFileInfo::exists(file)) {
        m_store->SetEditorOpen(true);
        return true;
    }
    m_model->Clear();
    for (QPushButton *b : {m_btnAdd, m_btnDelete, m_btnImport, m_btnExport})
        b->setEnabled(false);
    if (!m_noFileMessageShown) {
        m_noFileMessageShown = true;
        ShowMessage(_("Before you can use autoreplacements you first need to set a filename in options!"),
                    _("Autoreplacement"), QMessageBox::Ok, QMessageBox::Information, this);
    }
    return false;
}

void TEditAutoCorrectionsForm::FillGrid()
{
    // A read still on its way would bring an older list than this one.
    if (m_reading) {
        // Disconnected, so BackgroundReloadDone never runs for this read.
        m_reading->disconnect(this);
        m_reading->deleteLater();
        m_reading = nullptr;
    }
    // Only the SQL store keeps change stamps; for any other store the stamp stays 0, so every
    // refresh becomes a full FillGrid.
    auto *sql = dynamic_cast<TVylAutoReplaceSql *>(m_store);
    if (m_store && m_store->Active()) {
        // Taken before the walk: whatever changes after it is brought in at the next activation.
        m_gridStamp = sql ? sql->ChangeStamp() : 0;
        m_model->Reload(m_store);
        ShowCount();
        // Makes the first row current with suppression on, so the edits keep their text.
        SelectRow(0, true);
    } else {
        // A stamp of 0 marks the grid as never filled, which makes RefreshGrid and
        // BackgroundReloadDone fall back to a full fill.
        m_gridStamp = 0;
        m_model->Clear();
        m_lblCount->clear();
    }
}

void TEditAutoCorrectionsForm::RefreshGrid()
{
    auto *sql = dynamic_cast<TVylAutoReplaceSql *>(m_store);
    // A full fill when there is no change log to use or the grid has no stamp to start from.
    if (!sql || !sql->Active() || m_gridStamp == 0) {
        FillGrid();
        return;
    }
    // A read of the whole list is on its way: what changed is applied when it arrives.
    if (m_reading)
        return;
    // The uses counted while typing go into the file first, so the grid shows them.
    sql->Checkpoint();
    // Either the sources changed since the stamp with the stamp reached, or the everything flag
    // when the log cannot list them.
    const TVylAutoReplaceSql::TChanges changes = sql->ChangesSince(m_gridStamp);
    if (changes.everything) {
        ReloadInBackground();
        return;
    }
    ApplyChanges(changes.sources);
    // The stamp moves forward only after the rows are applied, so a later call starts where this
    // one ended.
    m_gridStamp = changes.stamp;
}

void TEditAutoCorrectionsForm::ApplyChanges(const QStringList &sources)
{
    auto *sql = dynamic_cast<TVylAutoReplaceSql *>(m_store);
    if (!sql || sources.isEmpty())
        return;
    // Rows come and go under the selection: the edits keep what the user typed.
    const bool was = m_updating;
    m_updating = true;
    for (const QString &source : sources) {
        TAutoReplaceInfo entry;
        // Three cases: stored and shown updates the row, stored only is inserted where
        // InsertionRow puts it, and shown only is removed. A source in neither is skipped.
        const bool exists = sql->GetStored(source, entry);
        const int row = m_model->FindRow(source, false);
        if (exists && row >= 0)
            m_model->SetEntry(row, entry);
        else if (exists)
            m_model->InsertEntry(m_model->InsertionRow(source), entry);
        else if (row >= 0)
            m_model->RemoveEntry(row);
    }
    m_updating = was;
    ShowCount();
}

void TEditAutoCorrectionsForm::ReloadInBackground()
{
    auto *sql = dynamic_cast<TVylAutoReplaceSql *>(m_store);
    if (!sql)
        return;
    // Taken before the read: whatever is written through the store meanwhile (the user's
    // own edits here) is applied again on top of what the read brings.
    m_readingStamp = sql->ChangeStamp();
    m_readingFile = sql->FileName();
    // Parented to the form, so the watcher goes with the form.
    m_reading = new QFutureWatcher<TRead>(this);
    connect(m_reading, &QFutureWatcherBase::finished, this, &TEditAutoCorrectionsForm::BackgroundReloadDone);
    // A copy captured by value, so the worker thread never reads the member.
    const QString file = m_readingFile;
    m_reading->setFuture(QtConcurrent::run([file] {
        TRead read;
        // The static ReadFile fills the list in second and returns in first whether the read
        // succeeded.
        read.first = TVylAutoReplaceSql::ReadFile(file, read.second);
        return read;
    }));
}

void TEditAutoCorrectionsForm::BackgroundReloadDone()
{
    // m_reading is cleared first, so a read started below is not taken for this one. deleteLater
    // still leaves the result readable further down.
    QFutureWatcher<TRead> *reading = m_reading;
    m_reading = nullptr;
    reading->deleteLater();
    auto *sql = dynamic_cast<TVylAutoReplaceSql *>(m_store);
    // The result is dropped when the store moved to another file, closed, or the grid was reset
    // meanwhile.
    if (!sql || !sql->Active() || sql->FileName() != m_readingFile || m_gridStamp == 0)
        return;
    TRead read = reading->result();
    if (!read.first) {
        // The file could not be read beside the store: the store reads it itself.
        FillGrid();
        EditChange();
        return;
    }
    const bool was = m_updating;
    m_updating = true;
    // The whole row set is swapped in with suppression on, so the rows moving under the selection
    // do not overwrite the edits.
    m_model->SetRows(std::move(read.second));
    m_updating = was;
    // The grid now matches the file as it was at m_readingStamp; only the changes since then
    // remain.
    m_gridStamp = m_readingStamp;
    const TVylAutoReplaceSql::TChanges changes = sql->ChangesSince(m_gridStamp);
    if (changes.everything) {
        // Written again by another program meanwhile.
        ReloadInBackground();
    } else {
        ApplyChanges(changes.sources);
        m_gridStamp = changes.stamp;
    }
    ShowCount();
    // The selection follows what the edits hold, in the list as it is now.
    EditChange();
}

void TEditAutoCorrectionsForm::ShowCount()
{
    // 0 when there is no store.
    m_lblCount->setText(QString::number(m_store ? m_store->EntryCount() : 0));
}

void TEditAutoCorrectionsForm::OfferSelection(const QString &text)
{
    // Only the first line of a longer selection can be an entry.
    QString single = text;
    // U+2029 paragraph separators count as line breaks, so "abc" U+2029 "def" gives "abc".
    single.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // Field 0 is the text before the first newline, or all of it when there is none.
    single = single.section(QLatin1Char('\n'), 0, 0);
    m_edAutoText->setText(single);
    // The same text in both edits enables Add at once.
    m_edReplaceText->setText(single);
    m_edAutoText->setFocus();
    m_edAutoText->selectAll();
}

// ---- grid ----------------------------------------------------------------------------------

void TEditAutoCorrectionsForm::SetColumnWidths()
{
    // Widths are given for 120 dpi and scaled. At 96 dpi the scale is 0.8, so column 0 is 99
    // pixels and column 2 is int(36.8) = 36.
    const double scale = logicalDpiX() / 120.0;
    m_grid->setColumnWidth(0, int(124 * scale));
    m_grid->setColumnWidth(2, int(46 * scale));
    // Column 1 stretches over the rest of the viewport (set up in the constructor).
}

void TEditAutoCorrectionsForm::UpdatePageSize()
{
    // The floor of 1 keeps the division below from dividing by zero.
    const int rowHeight = std::max(1, m_grid->verticalHeader()->defaultSectionSize());
    // Whole rows that fit in the viewport: 300 pixels at 24 per row gives 12; never less than 1.
    m_pageSize = std::max(1, m_grid->viewport()->height() / rowHeight);
}

void TEditAutoCorrectionsForm::resizeEvent(QResizeEvent *event)
{
    TVylDialog::resizeEvent(event);
    SetColumnWidths();
    UpdatePageSize();
}

void TEditAutoCorrectionsForm::SelectRow(int row, bool updating)
{
    const int rows = m_model->rowCount();
    // On an empty model nothing becomes current.
    if (rows == 0)
        return;
    // Any row is brought into range: -1 becomes 0, and rows or more becomes rows - 1.
    row = std::clamp(row, 0, rows - 1);
    const bool was = m_updating;
    // The argument can only add suppression, never lift a suppression set by the caller.
    m_updating = updating || m_updating;
    // This fires currentRowChanged and so RowSelected, which checks m_updating.
    m_grid->setCurrentIndex(m_model->index(row, 0));
    m_grid->scrollTo(m_model->index(row, 0));
    m_updating = was;
}

void TEditAutoCorrectionsForm::RowSelected(int row)
{
    if (m_updating || row < 0 || row >= m_model->rowCount())
        return;
    // Each setText fires EditChange, which reselects the row found for the source with suppression
    // on, so loading a row does not recurse.
    const TAutoReplaceInfo &entry = m_model->Entry(row);
    m_edAutoText->setText(entry.Source);
    m_edReplaceText->setText(entry.Replacement);
}

void TEditAutoCorrectionsForm::EditChange()
{
    // Import and export need a list as much as Add does.
    m_btnImport->setEnabled(StoreUsable());
    m_btnExport->setEnabled(StoreUsable());
    if (!StoreUsable()) {
        m_btnAdd->setEnabled(false);
        m_btnDelete->setEnabled(false);
        return;
    }
    const QString source = m_edAutoText->text();
    m_btnAdd->setEnabled(!source.isEmpty() && !m_edReplaceText->text().isEmpty());
    // Delete needs a source the store actually holds, not merely a row in the grid.
    m_btnDelete->setEnabled(!source.isEmpty() && m_store->Exists(source));
    // Moves the selection to the row FindRow gives for the typed text, clamped by SelectRow,
    // without loading that row into the edits.
    SelectRow(m_model->FindRow(source, true), true);
}

bool TEditAutoCorrectionsForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_edAutoText || watched == m_edReplaceText) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A handled key is consumed and the source edit gets the focus with its text selected,
        // ready to type over.
        if (EditKeyDown(key->key(), key->modifiers())) {
            m_edAutoText->setFocus();
            m_edAutoText->selectAll();
            return true;
        }
    }
    return TVylDialog::eventFilter(watched, event);
}

bool TEditAutoCorrectionsForm::EditKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const int rows = m_model->rowCount();
    // With no current row, navigation starts from row 0.
    const int current = std::max(0, CurrentRow());
    QScrollBar *bar = m_grid->verticalScrollBar();
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Up:
        if (current > 0)
            SelectRow(current - 1, false);
        return true;
    case Qt::Key_Down:
        if (current + 1 < rows)
            SelectRow(current + 1, false);
        return true;
    case Qt::Key_PageUp:
        // Scroll bar and selection both go back one page, floored at 0.
        bar->setValue(std::max(0, bar->value() - m_pageSize));
        SelectRow(std::max(0, current - m_pageSize), false);
        return true;
    case Qt::Key_PageDown:
        // Nothing moves when the whole list fits. With 100 rows and a page of 10, top 50 becomes
        // 60 because 50 + 19 < 100, but top 85 becomes 90, that is rows minus a page; the
        // selection moves ten rows, capped at row 99.
        if (m_pageSize < rows) {
            const int top = bar->value();
            bar->setValue(top + 2 * m_pageSize - 1 < rows ? top + m_pageSize : rows - m_pageSize);
            SelectRow(std::min(current + m_pageSize, rows - 1), false);
        }
        return true;
    case Qt::Key_Home:
        // Without Ctrl the key is left to the edit, which moves its cursor.
        if (!ctrl)
            return false;
        SelectRow(0, false);
        bar->setValue(0);
        return true;
    case Qt::Key_End:
        if (!ctrl)
            return false;
        SelectRow(rows - 1, false);
        // The last full page is shown, floored at 0 for short lists.
        bar->setValue(std::max(0, rows - m_pageSize));
        return true;
    default:
        return false;
    }
}

// ---- commands ------------------------------------------------------------------------------

void TEditAutoCorrectionsForm::btnAddClick()
{
    const QString source = m_edAutoText->text();
    // Every character must pass IsAlphanumeric; an empty source is refused as well.
    const bool alphanumeric =
        !source.isEmpty() && std::all_of(source.begin(), source.end(), AutoCorrectRules::IsAlphanumeric);
    if (!alphanumeric) {
        ShowMessage(_("The replacement source should only contain alphanumeric characters!"), _("Autoreplacement"),
                    QMessageBox::Ok, QMessageBox::Warning, this);
    } else if (StoreUsable()) {
        const QString replacement = m_edReplaceText->text();
        // Suppression covers the store writes and the row changes below.
        m_updating = true;
        int row = m_model->FindRow(source, false);
        // A source already in the grid is changed in place; a new one is added and inserted at the
        // row InsertionRow gives.
        if (row >= 0) {
            m_store->Change(source, replacement);
        } else {
            m_store->Add(source, replacement);
            row = m_model->InsertionRow(source);
            m_model->InsertEntry(row, TAutoReplaceInfo{source, replacement});
        }
        ShowCount();
        TAutoReplaceInfo entry;
        // A failed write beeps; the row then shows what the store holds, which may be nothing.
        if (m_store->Get(source, entry))
            m_model->SetEntry(row, entry);
        else
            m_model->RemoveEntry(row);
        // If the row was removed, SelectRow clamps it to a neighbouring row or does nothing on an
        // empty list.
        SelectRow(row, true);
        m_updating = false;
    }
    // Buttons and selection follow the edits again after the change.
    EditChange();
    m_edAutoText->setFocus();
}

void TEditAutoCorrectionsForm::btnDeleteClick()
{
    const QString source = m_edAutoText->text();
    if (!StoreUsable() || !m_store->Exists(source))
        return;
    // The row is looked up before the delete and removed only if the store no longer holds the
    // source.
    const int row = m_model->FindRow(source, false);
    m_store->Delete(source);
    // The row that takes the deleted one's place is not loaded into the edits: they keep
    // what the user typed, so the next Enter cannot change another entry.
    m_updating = true;
    if (!m_store->Exists(source))
        m_model->RemoveEntry(row);
    m_updating = false;
    ShowCount();
    EditChange();
    m_edAutoText->setFocus();
}

void TEditAutoCorrectionsForm::btnImportClick()
{
    auto *sql = dynamic_cast<TVylAutoReplaceSql *>(m_store);
    // Import needs AddMany, which only the SQL store offers.
    if (!StoreUsable() || !sql)
        return;
    FileDialogOptions options;
    options.mode = FileDialogOptions::Open;
    options.caption = _("Import autoreplacements");
    options.filter = TsvFilter;
    options.fileMustExist = true;
    const FileDialogResult chosen = ShowFileDialog(options, this);
    if (!chosen.accepted)
        return;
    QFile file(chosen.fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(_("The file could not be read:") + QLatin1Char('\n') + file.errorString(), _("Autoreplacement"),
                    QMessageBox::Ok, QMessageBox::Warning, this);
        return;
    }
    // The parse gives the entries, the line number of each entry, and lines already refused with a
    // reason.
    AutoReplaceTsv::TParsed parsed = AutoReplaceTsv::Parse(file.readAll());
    QList<int> refused;
    QString failure;
    // Returns how many were added, fills the indexes of entries refused as duplicates, and sets
    // failure when the list took none.
    const int added = sql->AddMany(parsed.Entries, &refused, &failure);
    // Each refused index is mapped back to its line in the file through EntryLines.
    for (int index : refused)
        parsed.Refused.append({parsed.EntryLines.at(index), _("the source is in the list already")});
    // Refusals from parsing and from the store merge in file order; a stable sort keeps the order
    // of refusals on the same line.
    std::stable_sort(parsed.Refused.begin(), parsed.Refused.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // The grid is reloaded in full whatever the outcome.
    FillGrid();
    if (!failure.isEmpty()) {
        // The list took none of them: say so, and why, rather than blame the lines.
        ShowMessage(_("No entries were added: the list %1 cannot store them (%2).\nThe list is as it was; "
                      "import the file again once this is mended.")
                        .arg(QDir::toNativeSeparators(m_store->FileName()), failure),
                    _("Autoreplacement"), QMessageBox::Ok, QMessageBox::Warning, this);
        m_edAutoText->setFocus();
        return;
    }
    QString report = _("%1 entries added.").arg(added);
    if (!parsed.Refused.isEmpty()) {
        report += QLatin1Char('\n') + _("%1 lines refused:").arg(parsed.Refused.size());
        // A long list of refusals is cut short; the first ones show what is wrong.
        const qsizetype shown = std::min<qsizetype>(parsed.Refused.size(), 20);
        for (qsizetype i = 0; i < shown; ++i)
            report += QLatin1Char('\n') + _("Line %1: %2").arg(parsed.Refused.at(i).first).arg(parsed.Refused.at(i).second);
        if (shown < parsed.Refused.size())
            report += QLatin1String("\n...");
    }
    ShowMessage(report, _("Autoreplacement"), QMessageBox::Ok,
                parsed.Refused.isEmpty() ? QMessageBox::Information : QMessageBox::Warning, this);
    m_edAutoText->setFocus();
}

void TEditAutoCorrectionsForm::btnExportClick()
{
    if (!StoreUsable())
        return;
    FileDialogOptions options;
    options.mode = FileDialogOptions::Save;
    options.caption = _("Export autoreplacements");
    options.filter = TsvFilter;
    options.defaultExtension = QStringLiteral("tsv");
    // Proposes the list's own name with only its last suffix swapped, so "words.list.db" becomes
    // "words.list.tsv" in the list's folder.
    options.fileName = QFileInfo(m_store->FileName()).completeBaseName() + QLatin1String(".tsv");
    options.directory = QFileInfo(m_store->FileName()).absolutePath();
    options.confirmOverwrite = true;
    const FileDialogResult chosen = ShowFileDialog(options, this);
    if (!chosen.accepted)
        return;
    QString reason;
    // The whole store is written as TSV; on failure the reason it gives is shown to the user.
    if (!SaveBytesAtomically(chosen.fileName, AutoReplaceTsv::Write(*m_store), &reason)) {
        ShowMessage(_("The file could not be written:") + QLatin1Char('\n') + reason, _("Autoreplacement"),
                    QMessageBox::Ok, QMessageBox::Warning, this);
    }
    m_edAutoText->setFocus();
}

// ---- closing -------------------------------------------------------------------------------

void TEditAutoCorrectionsForm::FormClose()
{
    // Escape, the Close button and the window's close box all end the dialog here.
    if (m_closed)
        return;
    // m_closed makes the flag clearing and the Closed signal run only once.
    m_closed = true;
    if (m_store)
        m_store->SetEditorOpen(false);
    emit Closed();
}
