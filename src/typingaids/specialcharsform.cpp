/*
 * Builds the non-modal special-characters dialog around a TCharMap and keeps its side panel in
 * step with the map's current character. Each change of that character reaches CharMapSelect,
 * which moves the block list to the character's block and refreshes the preview, code point, name
 * and key sequence. Choosing a block jumps the map to the block's first cell. Search fills a
 * result list whose current row moves the map. SetMapFont accepts only installed families and
 * keeps the font box, the map and the preview in step. Insertion leaves as an RTF fragment through
 * InsertRequested, and an event filter decides what Enter does in the search and font boxes.
 */
#include "typingaids/specialcharsform.h"

#include "common/translator.h"
#include "typingaids/charmap.h"
#include "typingaids/unicodechars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TSpecialCharsForm::TSpecialCharsForm(QWidget *parent) : TVylDialog(parent)
{
    setObjectName(QStringLiteral("SpecialCharsForm"));
    // Non-modal so that the editor stays usable while the window is open.
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_fontLabel = new QLabel(this);
    m_fontCombo = new QFontComboBox(this);
    m_fontCombo->setObjectName(QStringLiteral("cbFontCombo"));
    m_filterLabel = new QLabel(this);
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("cbFilter"));
    m_filter->setMaxVisibleItems(15);
    // The width follows the 24-character minimum, not the longest block name in the list.
    m_filter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_filter->setMinimumContentsLength(24);
    m_map = new TCharMap(this);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_preview->setAutoFillBackground(true);
    m_preview->setBackgroundRole(QPalette::Base);
    m_preview->setMinimumSize(120, 120);
    m_codePoint = new QLabel(this);
    m_codePoint->setObjectName(QStringLiteral("lblCodePoint"));
    m_codePoint->setAlignment(Qt::AlignCenter);
    m_codePoint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long block name wraps instead of widening the window.
    m_codePoint->setWordWrap(true);
    // Ignored horizontally: the label's text never sets the side column's width; the word wrap
    // above takes up the slack.
    m_codePoint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_charName = new QLabel(this);
    m_charName->setObjectName(QStringLiteral("lblCharName"));
    m_charName->setAlignment(Qt::AlignCenter);
    m_charName->setWordWrap(true);
    m_charName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_keyCode = new QLabel(this);
    m_keyCode->setObjectName(QStringLiteral("lblKeyCode"));
    m_keyCode->setAlignment(Qt::AlignRight);
    m_searchLabel = new QLabel(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("SearchEdit"));
    m_search->setClearButtonEnabled(true);
    m_searchLabel->setBuddy(m_search);
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("SearchResults"));
    m_closeOnInsert = new QCheckBox(this);
    m_closeOnInsert->setObjectName(QStringLiteral("chkCloseOnInsert"));
    m_closeOnInsert->setChecked(true);
    m_alwaysOnTop = new QCheckBox(this);
    m_alwaysOnTop->setObjectName(QStringLiteral("chkAlwaysOnTop"));
    m_insert = new QPushButton(this);
    m_insert->setObjectName(QStringLiteral("InsertBtn"));
    // Insert is the default button, so Enter anywhere in the dialog inserts, except in the boxes
    // whose Enter the event filter takes.
    m_insert->setDefault(true);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("CloseBtn"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_fontLabel);
    top->addWidget(m_fontCombo, 1);
    top->addSpacing(12);
    top->addWidget(m_filterLabel);
    top->addWidget(m_filter, 1);

    auto *side = new QVBoxLayout;
    side->addWidget(m_preview);
    side->addWidget(m_codePoint);
    side->addWidget(m_charName);
    side->addWidget(m_searchLabel);
    side->addWidget(m_search);
    side->addWidget(m_results, 1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_map, 1);
    middle->addLayout(side);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_closeOnInsert);
    buttons->addWidget(m_alwaysOnTop);
    buttons->addStretch(1);
    buttons->addWidget(m_insert);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(m_keyCode);
    layout->addLayout(buttons);

    // A font chosen from the list; a name typed in the box counts at Enter (not at each
    // letter, while the box completes it).
    connect(m_fontCombo, &QComboBox::activated, this, [this] { SetMapFont(m_fontCombo->currentText()); });
    // activated fires only on a choice by the user, so the index changes made by FillFilter and
    // CharMapSelect do not move the map.
    connect(m_filter, &QComboBox::activated, this, &TSpecialCharsForm::cbFilterChange);
    // Every change of the map's current character refreshes the block list and the side panel.
    connect(m_map, &TCharMap::CurrentCharChanged, this, &TSpecialCharsForm::CharMapSelect);
    connect(m_map, &TCharMap::Activated, this, [this] { InsertCurrent(); });
    // Search as the user types, a moment after the last key.
    auto *debounce = new QTimer(this);
    debounce->setSingleShot(true);
    debounce->setInterval(250);
    // The timer is single-shot and restarted by each edit, so one search runs 250 ms after the
    // last key. textEdited is not emitted for text set by code.
    connect(debounce, &QTimer::timeout, this, [this] { Search(m_search->text()); });
    // Enter in the search box searches when the text changed, and inserts what it found;
    // Enter in the font box takes the font typed and inserts nothing.
    m_search->installEventFilter(this);
    m_fontCombo->installEventFilter(this);
    // An editable font box takes its keys in its line edit, so both are filtered; the line edit
    // exists only when the box is editable.
    if (m_fontCombo->lineEdit())
        m_fontCombo->lineEdit()->installEventFilter(this);
    connect(m_search, &QLineEdit::textEdited, this, [debounce] { debounce->start(); });
    // A search already run by Enter is not run a second time when the pending timer would fire.
    connect(this, &TSpecialCharsForm::SearchNow, debounce, &QTimer::stop);
    connect(m_results, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list is emptied or has no current item; there is then nothing to
        // move the map to.
        if (row >= 0)
            m_map->SetCurrentChar(m_results->item(row)->data(Qt::UserRole).toUInt());
    });
    connect(m_results, &QListWidget::itemActivated, this, [this] { InsertCurrent(); });
    connect(m_insert, &QPushButton::clicked, this, &TSpecialCharsForm::InsertCurrent);
    // Close only hides the window; the form and its settings stay for the next opening.
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_alwaysOnTop, &QCheckBox::toggled, this, [this](bool on) {
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        // Changing a window flag hides a visible top-level window, so the window is shown again
        // when it had been visible.
        if (visible)
            show();
    });

    // Retranslate fills the block list and the side panel; SetMapFont then brings the font box and
    // the preview into line with the map's own font.
    Retranslate();
    SetMapFont(m_map->MapFont().family());
    CharMapSelect(m_map->CurrentChar());
    // At least 760 by 480, larger when the layout asks for more.
    resize(sizeHint().expandedTo(QSize(760, 480)));
}

void TSpecialCharsForm::Retranslate()
{
    setWindowTitle(_("Special characters"));
    m_fontLabel->setText(_("Font:"));
    m_filterLabel->setText(_("Encoding:"));
    m_filter->setToolTip(_("Specifies the Unicode character encoding subrange to display."));
    m_searchLabel->setText(_("Search by name:"));
    m_search->setPlaceholderText(_("e acute, thorn, long s"));
    m_closeOnInsert->setText(_("Close window after inserting a character"));
    m_closeOnInsert->setToolTip(_("When checked this window will close after you insert the character of your "
                                  "choice into the editor (by double clicking or using the insert button)"));
    m_alwaysOnTop->setText(_("Always on top"));
    m_alwaysOnTop->setToolTip(_("Option to show this window always above the Quillora window."));
    m_insert->setText(_("&Insert"));
    m_close->setText(_("&Close"));
    // The block list is rebuilt because its first entry, "(none)", is translated.
    FillFilter();
    CharMapSelect(m_map->CurrentChar());
}

void TSpecialCharsForm::FillFilter()
{
    // currentIndex is -1 while the list is still empty, as at the first call; that is read as 0.
    const int selected = std::max(0, m_filter->currentIndex());
    // Keeps the clear and the refill from emitting index-change signals.
    const QSignalBlocker block(m_filter);
    m_filter->clear();
    m_filter->addItem(_("(none)"));
    // Unicode's own block names, in English like the character names the search finds.
    for (const UnicodeChars::Block &block : UnicodeChars::OfferedBlocks())
        m_filter->addItem(block.name);
    // "(none)" is not kept when blocks exist: index 0 becomes 1, the first offered block. Any
    // other index is kept, since the blocks come in the same order each time.
    m_filter->setCurrentIndex(m_filter->count() > 1 && selected == 0 ? 1 : selected);
}

void TSpecialCharsForm::SetMapFont(const QString &family)
{
    // Only a font that exists: another name would go into the text's font table and show
    // in some other font.
    const QStringList families = QFontDatabase::families();
    // The name is compared trimmed and without regard to case. known then holds the database's own
    // spelling, which is what the map and the font box receive.
    const auto known = std::find_if(families.begin(), families.end(), [&family](const QString &f) {
        return f.compare(family.trimmed(), Qt::CaseInsensitive) == 0;
    });
    // An empty name or one not installed leaves the map's font as it is.
    if (family.trimmed().isEmpty() || known == families.end()) {
        // The map keeps its font, by the name of the font really drawn (not an alias).
        const QString drawn = QFontInfo(m_map->MapFont()).family();
        // The map may hold a name that the font system resolves to another family. When that drawn
        // family is installed, it is taken instead. The recursion ends at once, because the drawn
        // name is found in the database.
        if (drawn.compare(m_map->MapFont().family(), Qt::CaseInsensitive) != 0 &&
            families.contains(drawn, Qt::CaseInsensitive)) {
            SetMapFont(drawn);
            return;
        }
        // Otherwise the font box is set back to the map's font without emitting activated, so the
        // reset does not call back here.
        const QSignalBlocker block(m_fontCombo);
        m_fontCombo->setCurrentFont(m_map->MapFont());
        m_fontCombo->setEditText(m_map->MapFont().family());
        return;
    }
    // Nothing to do when the map already has this exact family and the box already shows it. This
    // comparison is case-sensitive, so a change of capitals still goes through.
    if (known->compare(m_map->MapFont().family()) == 0 && m_fontCombo->currentText() == *known)
        return;
    const QString name = *known;
    QFont font = m_map->MapFont();
    font.setFamily(name);
    m_map->SetMapFont(font);
    {
        const QSignalBlocker block(m_fontCombo);
        m_fontCombo->setCurrentFont(QFont(name));
        m_fontCombo->setEditText(name);
    }
    QFont big = font;
    // The preview draws the character at four times the map font's pixel size.
    big.setPixelSize(font.pixelSize() * 4);
    m_preview->setFont(big);
}

void TSpecialCharsForm::cbFilterChange(int index)
{
    // Index 0 is "(none)"; the map goes back to its first cell.
    if (index <= 0) {
        m_map->SetCurrentCell(0, 0);
        return;
    }
    // Index i in the list is block i - 1 of OfferedBlocks, because "(none)" comes first.
    const UnicodeChars::Block &block = UnicodeChars::OfferedBlocks().at(index - 1);
    // The cell is the block's first code point counted from the map's first code, split into row
    // and column. With 16 columns, an offset of 848 gives row 53, column 0. A block starting
    // before the map's first code is clamped to cell 0.
    const int c = int(block.first) - int(TCharMap::FirstCode);
    const int code = std::max(0, c);
    m_map->SetCurrentCell(code / m_map->Columns(), code % m_map->Columns());
}

void TSpecialCharsForm::CharMapSelect(char32_t c)
{
    {
        const QSignalBlocker block(m_filter);
        // A character outside the offered blocks gets -1 + 1 = 0, "(none)". Signals are blocked so
        // that the list change does not move the map again.
        m_filter->setCurrentIndex(UnicodeChars::OfferedBlockOf(c) + 1);
    }
    // A surrogate code point is no character on its own, so the preview stays empty.
    m_preview->setText(c >= 0xD800 && c <= 0xDFFF ? QString() : QString::fromUcs4(&c, 1));
    m_codePoint->setText(UnicodeChars::CodePointText(c) + QStringLiteral("  (") + UnicodeChars::BlockNameOf(c) +
                         QLatin1Char(')'));
    // ICU gives names in capitals; the label shows them in lower case, and a character without a
    // name shows an empty line.
    m_charName->setText(UnicodeChars::CharName(c).toLower());
    m_keyCode->setText(_("Keyboard shortcut:") + QLatin1Char(' ') + UnicodeChars::KeySequenceText(c));
}

void TSpecialCharsForm::Search(const QString &query)
{
    // With signals blocked, clearing the list and setting row 0 do not reach the currentRowChanged
    // handler; the map is moved explicitly below.
    const QSignalBlocker block(m_results);
    m_results->clear();
    for (const char32_t c : UnicodeChars::FindByName(query)) {
        auto *item = new QListWidgetItem(QString::fromUcs4(&c, 1) + QStringLiteral("   ") +
                                             UnicodeChars::CharName(c).toLower(),
                                         m_results);
        item->setData(Qt::UserRole, uint(c));
        item->setToolTip(UnicodeChars::CodePointText(c));
    }
    // Remembered so that Enter can tell whether the box still shows the text these results belong
    // to.
    m_searched = query;
    if (m_results->count() > 0) {
        m_results->setCurrentRow(0);
        m_map->SetCurrentChar(m_results->item(0)->data(Qt::UserRole).toUInt());
    }
}

void TSpecialCharsForm::InsertCurrent()
{
    const char32_t c = m_map->CurrentChar();
    // Surrogate code points are never inserted.
    if (c >= 0xD800 && c <= 0xDFFF)
        return;
    // Hidden first, so that the editor can take the keyboard back.
    if (m_closeOnInsert->isChecked())
        hide();
    // The character goes out in the map's font family, as an RTF fragment built by CharacterRtf.
    emit InsertRequested(UnicodeChars::CharacterRtf(m_map->MapFont().family(), c));
}

bool TSpecialCharsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return TVylDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Only Enter and Return are handled here; every other event goes to the base class.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return TVylDialog::eventFilter(watched, event);
    // The pending search is cancelled first. The search runs again only when the text differs from
    // the last searched one, and a search that found nothing inserts nothing.
    if (watched == m_search) {
        // Insert is the default button: Enter inserts the character found (searching
        // first when the text changed since the last search).
        emit SearchNow();
        if (m_search->text() != m_searched)
            Search(m_search->text());
        if (m_results->count() > 0)
            InsertCurrent();
        // Enter is consumed, so the default Insert button does not insert a second time.
        return true;
    }
    if (watched == m_fontCombo || watched == m_fontCombo->lineEdit()) {
        // A name typed in the font box counts at Enter; the key is consumed, so nothing is
        // inserted.
        SetMapFont(m_fontCombo->currentText());
        return true;
    }
    return TVylDialog::eventFilter(watched, event);
}
