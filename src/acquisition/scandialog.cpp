/*
 * Builds the scanner dialog's form from each option list the scanner sends and turns every edit
 * into a SetOption request. The scanner answers each request with a fresh OptionsChanged, which
 * rebuilds the whole form, so the widgets always show what the device reports. Preview and Scan
 * mark the dialog busy and ask for a scan; Scanned clears the busy state and then shows a preview,
 * hands a page on in batch mode, starts the next feeder page, or keeps the image and accepts.
 * While m_busy is set, the form is locked and Close acts as Cancel.
 */
#include "acquisition/scandialog.h"

#include "acquisition/scanpreview.h"

#include "common/translator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <sane/saneopts.h>

namespace {
// The options shown first, in this order.
const char *const MainOptions[] = {SANE_NAME_SCAN_MODE, SANE_NAME_SCAN_RESOLUTION, SANE_NAME_SCAN_TL_X,
                                   SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X, SANE_NAME_SCAN_BR_Y};

// Maps the SANE unit code of TScanOption::unit to a suffix; none, bit (2) and microseconds (6) get
// no suffix.
QString UnitSuffix(int unit)
{
    switch (unit) {
    case 1: return QStringLiteral(" px");
    case 3: return QStringLiteral(" mm");
    case 4: return QStringLiteral(" dpi");
    case 5: return QStringLiteral(" %");
    default: return QString();
    }
}
} // namespace

TScanDialog::TScanDialog(TSaneScanner &scanner, const QString &deviceLabel, QWidget *parent)
    : TVylDialog(parent), m_scanner(scanner)
{
    setObjectName(QStringLiteral("TScanDialog"));
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_device = new QLabel(deviceLabel, this);
    m_device->setObjectName(QStringLiteral("lblDevice"));
    QFont bold = m_device->font();
    bold.setBold(true);
    m_device->setFont(bold);
    left->addWidget(m_device);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    m_form = new QWidget(scroll);
    m_formLayout = new QFormLayout(m_form);
    scroll->setWidget(m_form);
    left->addWidget(scroll, 1);
    m_batch = new QCheckBox(this);
    m_batch->setObjectName(QStringLiteral("chkBatch"));
    left->addWidget(m_batch);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lblState"));
    left->addWidget(m_state);
    auto *buttons = new QHBoxLayout;
    m_preview = new QPushButton(this);
    m_preview->setObjectName(QStringLiteral("btnPreview"));
    m_scan = new QPushButton(this);
    m_scan->setObjectName(QStringLiteral("btnScan"));
    m_scan->setDefault(true);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(m_preview);
    buttons->addStretch(1);
    buttons->addWidget(m_scan);
    buttons->addWidget(m_close);
    left->addLayout(buttons);
    // The options column takes three parts of the width and the preview two.
    top->addLayout(left, 3);
    m_previewView = new TScanPreview(this);
    m_previewView->setObjectName(QStringLiteral("ScanPreview"));
    top->addWidget(m_previewView, 2);
    resize(760, 520);

    connect(m_preview, &QPushButton::clicked, this, [this] { StartScan(true); });
    connect(m_scan, &QPushButton::clicked, this, [this] { StartScan(false); });
    connect(m_close, &QPushButton::clicked, this, &TScanDialog::reject);
    // Replies from the worker arrive on this thread, in the order the requests were made.
    connect(&m_scanner, &TSaneScanner::OptionsChanged, this, &TScanDialog::OptionsChanged);
    connect(&m_scanner, &TSaneScanner::Scanned, this, &TScanDialog::Scanned);
    connect(&m_scanner, &TSaneScanner::OptionFailed, this, [this](const QString &name, const QString &error) {
        m_state->setText(_("The scanner refused %1: %2").arg(name, error));
    });
    connect(m_previewView, &TScanPreview::AreaDragged, this, &TScanDialog::AreaDragged);
    Retranslate();
    // Nothing can be scanned before the device's options are known.
    m_preview->setEnabled(false);
    m_scan->setEnabled(false);
}

void TScanDialog::Retranslate()
{
    setWindowTitle(_("Acquire image"));
    m_preview->setText(_("Pre&view"));
    m_scan->setText(_("&Scan"));
    // Keeps the button text in step with m_busy, so a language change during a scan still shows
    // Cancel.
    m_close->setText(m_busy ? _("Cancel") : _("Close"));
    m_batch->setText(_("Scan page after page (save each without asking)"));
}

bool TScanDialog::BatchMode() const
{
    return m_batch->isChecked();
}

void TScanDialog::SetBusy(bool busy)
{
    m_busy = busy;
    // Locking the form stops option changes while a page is coming in; the buttons stay off until
    // some options are known.
    m_form->setEnabled(!busy);
    m_preview->setEnabled(!busy && !m_options.isEmpty());
    m_scan->setEnabled(!busy && !m_options.isEmpty());
    m_close->setText(busy ? _("Cancel") : _("Close"));
    m_state->setText(busy ? _("Scanning...") : QString());
}

void TScanDialog::reject()
{
    // While a page comes in, the button and Escape stop the scanner instead.
    if (m_busy) {
        m_scanner.CancelScan();
        return;
    }
    TVylDialog::reject();
}

void TScanDialog::StartScan(bool preview)
{
    // Busy is set before the request, so a second click cannot queue another scan.
    SetBusy(true);
    m_scanner.Scan(preview);
}

void TScanDialog::AreaDragged(const QRectF &area)
{
    // Each call is a separate queued request, each answered by OptionsChanged; the form is rebuilt
    // four times, and the last rebuild reflects all four corners.
    m_scanner.SetOption(QStringLiteral(SANE_NAME_SCAN_TL_X), area.left());
    m_scanner.SetOption(QStringLiteral(SANE_NAME_SCAN_TL_Y), area.top());
    m_scanner.SetOption(QStringLiteral(SANE_NAME_SCAN_BR_X), area.right());
    m_scanner.SetOption(QStringLiteral(SANE_NAME_SCAN_BR_Y), area.bottom());
}

void TScanDialog::Scanned(const QImage &image, bool preview, const QRectF &area, const QString &error)
{
    // Cleared first, so every outcome, errors included, re-enables the dialog.
    SetBusy(false);
    if (image.isNull()) {
        // In a feeder batch, an empty feeder is the normal end of the run. For example, five pages
        // give five PageScanned signals, and the sixth scan fails with FeederEmptyText, which
        // shows as a plain message and not as an error.
        if (m_batch->isChecked() && FeederSelected() && error == TSaneScanner::FeederEmptyText())
            m_state->setText(_("The document feeder is empty."));
        else
            m_state->setText(_("Nothing was scanned: %1").arg(error));
        return;
    }
    if (preview) {
        // A preview neither stores the image nor closes; the view gets the area so it can place
        // the frame on the image.
        m_previewView->SetPreview(image, area);
        return;
    }
    if (m_batch->isChecked()) {
        // In batch mode m_image is left untouched; each page leaves only through PageScanned.
        emit PageScanned(image);
        if (FeederSelected()) {
            // The feeder goes on by itself until it is empty (or Cancel).
            StartScan(false);
            return;
        }
        m_state->setText(_("Page saved. Put the next page in and press Scan."));
        m_scan->setFocus();
        return;
    }
    m_image = image;
    // Outside batch mode the dialog closes, and the caller reads Image().
    accept();
}

bool TScanDialog::FeederSelected() const
{
    // Reads the source option from the last list received. "Automatic Document Feeder" matches
    // "feeder" in any case and gives true, "Flatbed" gives false, and a device with no source
    // option gives false.
    const TScanOption *source = TSaneScanner::Find(m_options, QStringLiteral(SANE_NAME_SCAN_SOURCE));
    if (!source)
        return false;
    const QString value = source->value.toString();
    return value.contains(QLatin1String("ADF"), Qt::CaseInsensitive) ||
           value.contains(QLatin1String("feeder"), Qt::CaseInsensitive);
}

QWidget *TScanDialog::EditorFor(const TScanOption &o)
{
    // The name is copied so the lambdas hold their own copy and do not depend on o, whose list is
    // replaced on the next OptionsChanged.
    const QString name = o.name;
    QWidget *editor = nullptr;
    // The order of the checks matters: Bool and Button win over any constraint, any list
    // constraint becomes a combo box, and then plain numbers and strings follow. A Group gets no
    // editor and returns null.
    if (o.kind == TScanOption::Bool) {
        auto *box = new QCheckBox(m_form);
        box->setChecked(o.value.toBool());
        connect(box, &QCheckBox::toggled, this, [this, name](bool on) { m_scanner.SetOption(name, on); });
        editor = box;
    } else if (o.kind == TScanOption::Button) {
        auto *button = new QPushButton(o.title, m_form);
        // A button option is pressed by setting it with a null value.
        connect(button, &QPushButton::clicked, this, [this, name] { m_scanner.SetOption(name, QVariant()); });
        editor = button;
    } else if (o.constraint == TScanOption::StringList || o.constraint == TScanOption::WordList) {
        auto *combo = new QComboBox(m_form);
        if (o.constraint == TScanOption::StringList) {
            for (const QString &s : o.strings)
                combo->addItem(s, s);
        } else {
            for (double w : o.words)
                combo->addItem(QString::number(w) + UnitSuffix(o.unit), w);
        }
        const int at = o.constraint == TScanOption::StringList ? combo->findData(o.value.toString())
                                                               : combo->findData(o.value.toDouble());
        // findData gives -1 when the current value is not in the list, which leaves the combo box
        // empty.
        combo->setCurrentIndex(at);
        // activated fires only on a user's choice, so setting the index above sends nothing back
        // to the scanner.
        connect(combo, &QComboBox::activated, this,
                [this, name, combo](int index) { m_scanner.SetOption(name, combo->itemData(index)); });
        editor = combo;
    } else if (o.kind == TScanOption::Int || o.kind == TScanOption::Fixed) {
        auto *spin = new QDoubleSpinBox(m_form);
        // Fixed values show one decimal, for example 215.9 mm; Int values show none.
        spin->setDecimals(o.kind == TScanOption::Fixed ? 1 : 0);
        // Without a Range constraint, wide bounds of ±1e9 keep any value the device reports.
        spin->setRange(o.constraint == TScanOption::Range ? o.min : -1e9,
                       o.constraint == TScanOption::Range ? o.max : 1e9);
        if (o.quant > 0)
            spin->setSingleStep(o.quant);
        spin->setSuffix(UnitSuffix(o.unit));
        // The value is set after the range so it is not clamped, and before the connect so it
        // sends no request.
        spin->setValue(o.value.toDouble());
        // With tracking off, typing 300 sends one request and not 3, 30 and 300.
        spin->setKeyboardTracking(false);
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, name](double v) { m_scanner.SetOption(name, v); });
        editor = spin;
    } else if (o.kind == TScanOption::String) {
        auto *line = new QLineEdit(o.value.toString(), m_form);
        connect(line, &QLineEdit::editingFinished, this,
                [this, name, line] { m_scanner.SetOption(name, line->text()); });
        editor = line;
    }
    if (editor) {
        editor->setObjectName(QStringLiteral("opt_") + name);
        editor->setToolTip(o.description);
        // Inactive or read-only options are shown but cannot be edited.
        editor->setEnabled(o.active && o.settable);
    }
    return editor;
}

void TScanDialog::OptionsChanged(const QList<TScanOption> &options)
{
    // Stored first, so FeederSelected and the buttons below see the new values.
    m_options = options;
    // The form is built anew: one option may switch others on or off.
    while (m_formLayout->rowCount() > 0)
        m_formLayout->removeRow(0);
    QStringList shown;
    // The first pass adds the main options in MainOptions order and records their names, so the
    // second pass skips them.
    for (const char *main : MainOptions) {
        const TScanOption *o = TSaneScanner::Find(options, QString::fromLatin1(main));
        if (!o || !o->active)
            continue;
        if (QWidget *editor = EditorFor(*o)) {
            m_formLayout->addRow(o->title + QLatin1Char(':'), editor);
            shown << o->name;
        }
    }
    for (const TScanOption &o : options) {
        // Arrays (count above 1) and options without a name are left out of the form.
        if (shown.contains(o.name) || !o.active || o.count != 1 || o.name.isEmpty())
            continue;
        if (o.kind == TScanOption::Group) {
            // The title is escaped because the label draws it as rich text.
            auto *title = new QLabel(QStringLiteral("<b>%1</b>").arg(o.title.toHtmlEscaped()), m_form);
            m_formLayout->addRow(title);
            continue;
        }
        if (QWidget *editor = EditorFor(o))
            m_formLayout->addRow(o.kind == TScanOption::Button ? QString() : o.title + QLatin1Char(':'), editor);
    }
    const TScanOption *l = TSaneScanner::Find(options, QStringLiteral(SANE_NAME_SCAN_TL_X));
    const TScanOption *t = TSaneScanner::Find(options, QStringLiteral(SANE_NAME_SCAN_TL_Y));
    const TScanOption *r = TSaneScanner::Find(options, QStringLiteral(SANE_NAME_SCAN_BR_X));
    const TScanOption *b = TSaneScanner::Find(options, QStringLiteral(SANE_NAME_SCAN_BR_Y));
    // The area is drawn only when the device has all four corner options; the rectangle is built
    // from the top-left and bottom-right points.
    if (l && t && r && b)
        m_previewView->SetArea(QRectF(QPointF(l->value.toDouble(), t->value.toDouble()),
                                      QPointF(r->value.toDouble(), b->value.toDouble())));
    // During a scan the buttons stay off; SetBusy(false) turns them back on later.
    if (!m_busy) {
        m_preview->setEnabled(!options.isEmpty());
        m_scan->setEnabled(!options.isEmpty());
    }
}

