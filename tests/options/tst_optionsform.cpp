// The options dialog itself, over a real settings store: what it shows when it
// opens, its enabling rules, the unit and counter conversions, the resolution
// box, the quality label, the text-folder label, help topics, and the Language
// page's preview that Cancel, Escape and the close box take back.
#include "common/helprequest.h"
#include "common/messagebox.h"
#include "common/translator.h"
#include "options/hintcontrol.h"
#include "options/optionsform.h"
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "soundrecorder.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QProcess>

namespace {
// The settings manager reads from storage, so storage must be declared, and so built, first. The
// form is built last and so destroyed first.
struct Fixture {
    IniStorage storage;
    TSettingsManager settings{storage, nullptr, nullptr};
    std::unique_ptr<TOptionsForm> form;
    // The ini text is loaded and the global settings are read before the dialog is built. Tests
    // read the controls straight after construction, without showing the dialog, so the dialog
    // must take its values from the store when it is built.
    explicit Fixture(const QByteArray &ini = QByteArray("[TMainForm]\n"), const QString &imageFolder = QString())
    {
        storage.file().loadFromData(ini);
        settings.LoadGlobalSettings();
        form = std::make_unique<TOptionsForm>(settings, QStringLiteral("help.chm"), imageFolder, true);
    }
    // Key clicks and focus checks need the dialog to be the active window. If activation times out
    // the test only warns and goes on, and any later failure shows up in those checks.
    TOptionsForm &Show()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the options dialog did not become active");
        return *form;
    }
};

// A locale folder with a Dutch catalogue compiled by msgfmt, as the shipped ones
// are; the translation layer looks there. Empty when msgfmt is missing.
QString DutchLocale()
{
    // The header and the two translated strings, Options and General, are the ones the preview
    // test checks.
    const QString folder = TestEnv::FreshFolder(QStringLiteral("locale"));
    QDir().mkpath(folder + "/nl/LC_MESSAGES");
    const QString po = folder + "/nl.po";
    TestEnv::WriteFile(po, "msgid \"\"\nmsgstr \"\"\n"
                           "\"Project-Id-Version: Quillora 2.5.0\\n\"\n"
                           "\"PO-Revision-Date: 2026-12-01 10:00+0100\\n\"\n"
                           "\"Original-Translator: Jan Vertaler\\n\"\n"
                           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                           "msgid \"Options\"\nmsgstr \"Opties\"\n\n"
                           "msgid \"General\"\nmsgstr \"Algemeen\"\n");
    const int rc = QProcess::execute(QStringLiteral("msgfmt"),
                                     {QStringLiteral("-o"), folder + "/nl/LC_MESSAGES/default.mo", po});
    // An empty result tells callers to skip the test rather than fail it.
    return rc == 0 ? folder : QString();
}

QListWidgetItem *LanguageItem(TOptionsForm &f, const QString &name)
{
    const auto items = f.AvailableLanguagesList->findItems(name, Qt::MatchExactly);
    // Matching is exact on the displayed name. It returns null when the name is absent, so callers
    // check the pointer.
    return items.isEmpty() ? nullptr : items.constFirst();
}
}

class TestOptionsForm : public QObject {
    Q_OBJECT
private slots:
    // The translator, the help handler, the folder answerer and the message answerer are all set
    // through static setters. They are cleared here so no test inherits another's hooks or
    // language.
    void cleanup()
    {
        Translator::setLanguage(QString());
        Translator::setLocaleFolder(QString());
        HelpRequest::SetHandler({});
        TOptionsForm::SetFolderAnswerer({});
        SetMessageAnswerer({});
    }

    // Later tests switch pages by index: 2 Advanced, 3 Language, 4 Autocorrection, 5 Pdf. This
    // order check keeps those indices right.
    void pagesInOrderWithCaptionsAndHints()
    {
        Fixture fx;
        TOptionsForm &f = *fx.form;
        QCOMPARE(f.windowTitle(), QStringLiteral("Options"));
        const QStringList pages{"General", "Image", "Advanced", "Language", "Autocorrection", "Pdf"};
        const QStringList names{"GeneralTab", "PictureTab", "AdvancedTab", "LanguageTab", "AutoCorrectTab", "PdfTab"};
        QCOMPARE(f.JvPageControl->count(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(f.JvPageControl->tabText(i), pages[i]);
            QCOMPARE(f.JvPageControl->widget(i)->objectName(), names[i]);
        }
        QCOMPARE(f.OKBtn->text(), QStringLiteral("&OK"));
        QVERIFY(f.OKBtn->isDefault());
        QCOMPARE(f.CancelBtn->text(), QStringLiteral("&Cancel"));
        QCOMPARE(f.HelpBtn->text(), QStringLiteral("&Help"));
        // A few controls of each page, caption and hint as the user reads them.
        QCOMPARE(f.AutoLoadFiles->text(), QStringLiteral("Automatically &load files at startup"));
        QCOMPARE(f.HintHideEdit->toolTip(), QStringLiteral("Number of seconds after which a hint should be hidden."));
        QCOMPARE(f.MoveOnEnterCheck->text(), QStringLiteral("Scroll image on every \"Enter\""));
        QCOMPARE(f.NumPixels2Move->toolTip(),
                 QStringLiteral("State here how many pixels to move the image when pressing \"Enter\" (between 0 en 500)."));
        QCOMPARE(f.btnResetDefaultSpec->text(), QStringLiteral("Reset"));
        QCOMPARE(f.NumberingTypeCombo->itemText(0), QStringLiteral("Number/Page"));
        QCOMPARE(f.NumberingTypeCombo->itemText(1), QStringLiteral("Folio"));
        QCOMPARE(f.TWoCapitalsCheck->text(), QStringLiteral("Correct TWo capitals"));
        QCOMPARE(f.ckbDelAfterChangeDir->text(), QStringLiteral("Delete &all extracted images after changing directory"));
        QCOMPARE(f.MeasureGroup->title(), QStringLiteral("&Measurements"));
        QCOMPARE(f.MeasureCentimeters->text(), QStringLiteral("centimeters"));
        // The close box only: no help button in the title bar.
        QVERIFY(f.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!f.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    }

    void rangesOfTheNumberFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("step");
        QTest::newRow("MinutesEdit") << "MinutesEdit" << 1 << 60 << 5;
        QTest::newRow("HintHideEdit") << "HintHideEdit" << 1 << 15 << 1;
        QTest::newRow("DefaultPictTop") << "DefaultPictTop" << 0 << 1600 << 10;
        QTest::newRow("NumPixels2Move") << "NumPixels2Move" << 0 << 500 << 5;
        QTest::newRow("PictStepEdit") << "PictStepEdit" << 1 << 50 << 1;
        QTest::newRow("seDeleteUnused") << "seDeleteUnused" << 1 << 100 << 1;
        QTest::newRow("seDeleteNeverUsed") << "seDeleteNeverUsed" << 1 << 100 << 1;
    }
    void rangesOfTheNumberFields()
    {
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, step);
        Fixture fx;
        // The spin box is found by object name, so a renamed widget fails at the QVERIFY, not at a
        // null dereference.
        auto *spin = fx.form->findChild<QSpinBox *>(name);
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), minimum);
        QCOMPARE(spin->maximum(), maximum);
        QCOMPARE(spin->singleStep(), step);
    }

    void filledFromTheStore()
    {
        // The hint state is applied before the dialog is built because the dialog reads the
        // application's live hint state. 7000 ms shows as 7 seconds; hints on at 4000 ms is put
        // back at the end.
        HintControl::Apply(false, 7000);
        Fixture fx("[TMainForm]\nLoadFilesOnStartup=0\nAutoSave=1\nAutoSaveInterval=20\nDefVertPictPos=120\n"
                   "NumPixels2Move=35\nZoomStep=15\nInsertFileDefinition=[%f]\nCounterType=0\nCounterValue=12\n"
                   "AutoReplace=1\nAutoReplaceFile=/lists/a.qad\nPdfResolution=150\nJpegQuality=60\n"
                   "RtfSaveDir=/texts/\nDefaultNameOfFile=1\n");
        TOptionsForm &f = *fx.form;
        QVERIFY(!f.AutoLoadFiles->isChecked());
        QVERIFY(f.AutoSaveCheck->isChecked());
        QCOMPARE(f.MinutesEdit->value(), 20);
        // Hints show the application's live state, not the stored one.
        QVERIFY(!f.ShowHintsCheck->isChecked());
        QCOMPARE(f.HintHideEdit->value(), 7);
        QCOMPARE(f.DefaultPictTop->value(), 120);
        QCOMPARE(f.NumPixels2Move->value(), 35);
        QCOMPARE(f.PictStepEdit->value(), 15);
        QCOMPARE(f.EditInsertFormat->text(), QStringLiteral("[%f]"));
        // With CounterType 0 the stored 12 is shown as plain text.
        QCOMPARE(f.NumberingValueEdit->text(), QStringLiteral("12"));
        QCOMPARE(f.ReplaceFileEdit->text(), QStringLiteral("/lists/a.qad"));
        QCOMPARE(f.cbResolution->currentText(), QStringLiteral("150"));
        QCOMPARE(f.TrackBar->value(), 60);
        QCOMPARE(f.TextDirLabel->text(), QStringLiteral("/texts/"));
        // DefaultNameOfFile=1 selects the image-name choice, and the dialog opens on the first
        // page.
        QVERIFY(f.ImageName->isChecked());
        QCOMPARE(f.JvPageControl->currentIndex(), 0);
        HintControl::Apply(true, 4000);
    }

    void qualityLabelShowsTheStoredQuality_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("label");
        QTest::newRow("default 80") << QByteArray("[TMainForm]\n") << "80%";
        QTest::newRow("75, the slider's first place") << QByteArray("[TMainForm]\nJpegQuality=75\n") << "75%";
        QTest::newRow("100") << QByteArray("[TMainForm]\nJpegQuality=100\n") << "100%";
    }
    // With no stored quality the slider and label start at 80%. Moving the slider updates the
    // label at once.
    void qualityLabelShowsTheStoredQuality()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, label);
        Fixture fx(ini);
        QCOMPARE(fx.form->lblPercentage->text(), label);
        fx.form->TrackBar->setValue(35);
        QCOMPARE(fx.form->lblPercentage->text(), QStringLiteral("35%"));
        QCOMPARE(fx.form->TrackBar->pageStep(), 5);
        QCOMPARE(fx.form->TrackBar->tickInterval(), 10);
    }

    void resolutionTakesDigitsOnly()
    {
        TSoundRecorder sounds;
        Fixture fx("[TMainForm]\nPdfResolution=150\n");
        TOptionsForm &f = fx.Show();
        // Page 5 is the Pdf page that holds the resolution box.
        f.JvPageControl->setCurrentIndex(5);
        QLineEdit *edit = f.cbResolution->lineEdit();
        edit->setFocus();
        // The cursor goes to the end so a typed digit is appended to "150".
        edit->setCursorPosition(edit->text().size());
        // A letter is refused: the text stays "150" and the recorder logs exactly one beep.
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(edit->text(), QStringLiteral("150"));
        QCOMPARE(sounds.Count("beep"), 1);
        QTest::keyClick(edit, Qt::Key_Period);
        QCOMPARE(sounds.Count("beep"), 2);
        // Backspace removes the last 0, and the digit 5 is accepted without a beep, giving "155".
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_5);
        QCOMPARE(edit->text(), QStringLiteral("155"));
        QCOMPARE(sounds.Count("beep"), 2);
    }

    void unitSwitchKeepsTheLength()
    {
        // Unit 1 with 36 stored points opens as 1.27 cm, shown to two decimals with the unit as
        // suffix.
        Fixture fx("[TMainForm]\nMeasurementType=1\nIndentAmount=36\n");
        TOptionsForm &f = fx.Show();
        QCOMPARE(f.IndentEdit->suffix(), QStringLiteral(" cm"));
        QCOMPARE(f.IndentEdit->text(), QStringLiteral("1.27 cm"));
        // The click lands 6 pixels in from the left, on the radio's indicator, so the button
        // toggles.
        QTest::mouseClick(f.MeasureInches, Qt::LeftButton, {}, QPoint(6, f.MeasureInches->height() / 2));
        QCOMPARE(f.IndentEdit->text(), QStringLiteral("0.50 in"));
        QCOMPARE(f.ChosenMeasurementType(), 0);
        // The points stay 36 after switching to inches and back, so the shown value is converted
        // rather than re-read from rounded text.
        QCOMPARE(f.IndentPoints(), 36);
        QTest::mouseClick(f.MeasureCentimeters, Qt::LeftButton, {}, QPoint(6, f.MeasureCentimeters->height() / 2));
        QCOMPARE(f.IndentEdit->text(), QStringLiteral("1.27 cm"));
        QCOMPARE(f.IndentPoints(), 36);
    }

    void folioCounter()
    {
        // Folio type with value 6 shows leaf 3's back, "3v".
        Fixture fx("[TMainForm]\nCounterType=1\nCounterValue=6\n");
        TOptionsForm &f = *fx.form;
        QCOMPARE(f.NumberingTypeCombo->currentIndex(), 1);
        QCOMPARE(f.NumberingValueEdit->text(), QStringLiteral("3v"));
        f.NumberingValueEdit->setText(QStringLiteral("10"));
        // "10" read as a folio stores 2 × 10 − 1 = 19.
        QCOMPARE(f.CounterValueToStore(), 19);
        // Read with the type chosen at the time of OK.
        f.NumberingTypeCombo->setCurrentIndex(0);
        // The text is not rewritten when the type changes; the same "10" read as a number stores
        // 10.
        QCOMPARE(f.CounterValueToStore(), 10);
    }

    // Each row gives ini keys, a dependent control, its enabled state at opening and the check box
    // that flips it. The image-move pixels stay enabled while either move option is on. The
    // text-folder button and label need both EachPhotoApart and SeparateDir on, so a stored
    // SeparateDir alone leaves them disabled.
    void enablingRulesHoldFromTheStart_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("toggle");
        QTest::newRow("minutes") << QByteArray("AutoSave=0") << "MinutesEdit" << false << "AutoSaveCheck";
        QTest::newRow("hint pause") << QByteArray("") << "HintHideEdit" << true << "ShowHintsCheck";
        QTest::newRow("pixels, both moves off") << QByteArray("MoveOnEnter=0\nMoveOnWrap=0") << "NumPixels2Move"
                                                << false << "MoveOnWrapCheck";
        QTest::newRow("pixels, wrap on") << QByteArray("MoveOnEnter=0\nMoveOnWrap=1") << "NumPixels2Move" << true
                                         << "MoveOnWrapCheck";
        QTest::newRow("save without asking") << QByteArray("EachPhotoApart=0") << "SaveWithoutAskingCheck" << false
                                             << "EachPhotoApartCheck";
        QTest::newRow("folder button, separate stored")
            << QByteArray("EachPhotoApart=0\nSeparateDir=1") << "BrowseFolderBtn" << false << "EachPhotoApartCheck";
        QTest::newRow("folder label, separate stored")
            << QByteArray("EachPhotoApart=0\nSeparateDir=1") << "TextDirLabel" << false << "EachPhotoApartCheck";
        QTest::newRow("folder button, both on")
            << QByteArray("EachPhotoApart=1\nSeparateDir=1") << "BrowseFolderBtn" << true << "SeparateTextDirCheck";
        QTest::newRow("sound file") << QByteArray("WarnOnCorrection=0") << "SoundEdit" << false
                                    << "WarnOnCorrectionCheck";
        QTest::newRow("sound label") << QByteArray("WarnOnCorrection=0") << "SoundLabel" << false
                                     << "WarnOnCorrectionCheck";
        QTest::newRow("sound browse") << QByteArray("WarnOnCorrection=0") << "SoundBrowseBtn" << false
                                      << "WarnOnCorrectionCheck";
        QTest::newRow("IJ") << QByteArray("CorrectTwoCaps=0") << "IJExceptionCheck" << false << "TWoCapitalsCheck";
        QTest::newRow("replacement file") << QByteArray("AutoReplace=0") << "ReplaceFileEdit" << false
                                          << "AutoReplaceCheck";
        QTest::newRow("replacement browse") << QByteArray("AutoReplace=1") << "ReplaceBrowseBtn" << true
                                            << "AutoReplaceCheck";
        QTest::newRow("unused weeks") << QByteArray("DeleteUnusedARItems=0") << "seDeleteUnused" << false
                                      << "cbDeleteUnusedItems";
        QTest::newRow("never used weeks") << QByteArray("DeleteNeverusedARItems=1") << "seDeleteNeverUsed" << true
                                          << "cbDeleteNeverUsedItems";
    }
    void enablingRulesHoldFromTheStart()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, control);
        QFETCH(bool, enabled);
        QFETCH(QString, toggle);
        // The section header and a trailing newline are added around each row's keys.
        Fixture fx("[TMainForm]\n" + ini + "\n");
        TOptionsForm &f = fx.Show();
        auto *widget = f.findChild<QWidget *>(control);
        QVERIFY(widget);
        QCOMPARE(widget->isEnabled(), enabled);
        auto *check = f.findChild<QCheckBox *>(toggle);
        QVERIFY(check);
        // The walk climbs parents until a widget named "…Tab" is found. That page is made current
        // so the click reaches a visible check box.
        QWidget *page = check;
        while (page && !page->objectName().endsWith(QLatin1String("Tab")))
            page = page->parentWidget();
        f.JvPageControl->setCurrentWidget(page);
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        // One click must flip the dependent control's state, so the rule is kept live as well as
        // at opening.
        QCOMPARE(widget->isEnabled(), !enabled);
    }

    void textFolderLabel()
    {
        const QString images = TestEnv::FreshFolder(QStringLiteral("images"));
        // Each photo apart, but without a separate folder: the label falls back to the image
        // folder passed to the dialog.
        Fixture fx("[TMainForm]\nEachPhotoApart=1\nSeparateDir=0\n", images);
        TOptionsForm &f = fx.Show();
        f.JvPageControl->setCurrentIndex(2);
        // Without a folder of its own the label shows the image's folder, greyed on the button face.
        QCOMPARE(f.TextDirLabel->text(), images);
        QVERIFY(!f.TextDirLabel->isEnabled());
        // While disabled, the label's background takes the button colour; once enabled it takes
        // the Base colour.
        QCOMPARE(f.TextDirLabel->palette().color(QPalette::Window), f.palette().color(QPalette::Button));
        QTest::mouseClick(f.SeparateTextDirCheck, Qt::LeftButton, {}, QPoint(6, f.SeparateTextDirCheck->height() / 2));
        QVERIFY(f.TextDirLabel->isEnabled());
        QVERIFY(f.BrowseFolderBtn->isEnabled());
        QCOMPARE(f.TextDirLabel->palette().color(QPalette::Window), f.palette().color(QPalette::Base));
        QString started;
        // The answerer stands in for the folder dialog. It records the start folder, which is the
        // image folder, and returns a fixed choice. The form adds a trailing slash to that choice.
        TOptionsForm::SetFolderAnswerer([&](const QString &start) {
            started = start;
            return QStringLiteral("/data/texts");
        });
        QTest::mouseClick(f.BrowseFolderBtn, Qt::LeftButton);
        QCOMPARE(started, images);
        QCOMPARE(f.TextDirLabel->text(), QStringLiteral("/data/texts/"));
        QCOMPARE(f.TextDirLabel->toolTip(), QStringLiteral("/data/texts/"));
        QCOMPARE(f.TextFolder(), QStringLiteral("/data/texts/"));
        // Unchecked again: back to the image's folder.
        QTest::mouseClick(f.SeparateTextDirCheck, Qt::LeftButton, {}, QPoint(6, f.SeparateTextDirCheck->height() / 2));
        QCOMPARE(f.TextDirLabel->text(), images);
        QVERIFY(!f.BrowseFolderBtn->isEnabled());
    }

    void autotextResetAndExplanation()
    {
        Fixture fx("[TMainForm]\nInsertFileDefinition=xyz\n");
        TOptionsForm &f = fx.Show();
        f.JvPageControl->setCurrentIndex(2);
        QCOMPARE(f.EditInsertFormat->text(), QStringLiteral("xyz"));
        // Reset replaces any stored specification with the default "%n[%f]%n%n".
        QTest::mouseClick(f.btnResetDefaultSpec, Qt::LeftButton);
        QCOMPARE(f.EditInsertFormat->text(), QStringLiteral("%n[%f]%n%n"));
        const QString text = f.ExplanationLabel->text();
        QVERIFY(text.startsWith(QStringLiteral("Possible specifiers (case is important!): %f = filename only without "
                                               "extension; %e = extension (including '.'); %p = ")));
        QVERIFY(text.endsWith(QStringLiteral("%c = insert counter/page number. Anything else is literally inserted.")));
    }

    void helpTopicsOfThePages()
    {
        QList<int> topics;
        // The handler collects topics in the order asked. The Help button on pages 0 and 1 and F1
        // on page 5 must give the same topics as PageHelpContext.
        HelpRequest::SetHandler([&](int topic) { topics << topic; });
        Fixture fx;
        TOptionsForm &f = fx.Show();
        QTest::mouseClick(f.HelpBtn, Qt::LeftButton);
        f.JvPageControl->setCurrentIndex(1);
        QTest::mouseClick(f.HelpBtn, Qt::LeftButton);
        f.JvPageControl->setCurrentIndex(5);
        QTest::keyClick(&f, Qt::Key_F1);
        QCOMPARE(topics, (QList<int>{310, 320, 360}));
    }

    void englishInformation()
    {
        // With no catalogues, English is the only item and is selected. Its labels match
        // TranslationInfoFor("en"), and the list has focus on the Language page.
        Translator::setLocaleFolder(TestEnv::FreshFolder(QStringLiteral("emptylocale")));
        Fixture fx;
        TOptionsForm &f = fx.Show();
        f.JvPageControl->setCurrentIndex(3);
        QCOMPARE(f.AvailableLanguagesList->count(), 1);
        QCOMPARE(f.AvailableLanguagesList->currentItem()->text(), QStringLiteral("English"));
        QCOMPARE(f.LabProgVersion->text(), QStringLiteral("-"));
        QCOMPARE(f.LabTranslator->text(), QStringLiteral("(default internal language)"));
        QCOMPARE(f.LabDate->text(), QString());
        QCOMPARE(f.ChosenLanguage(), QStringLiteral("en"));
        QVERIFY(f.AvailableLanguagesList->hasFocus());
    }

    void previewedLanguageIsTakenBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }
    void previewedLanguageIsTakenBack()
    {
        QFETCH(QString, how);
        const QString locale = DutchLocale();
        if (locale.isEmpty())
            QSKIP("msgfmt (gettext) is not installed");
        Translator::setLocaleFolder(locale);
        Fixture fx;
        TOptionsForm &f = fx.Show();
        f.JvPageControl->setCurrentIndex(3);
        // The Dutch catalogue plus the built-in English make two items.
        QCOMPARE(f.AvailableLanguagesList->count(), 2);
        QListWidgetItem *dutch = LanguageItem(f, QStringLiteral("Nederlands"));
        QVERIFY(dutch);
        // Selecting an item switches the translator straight away and translates the dialog before
        // any OK.
        f.AvailableLanguagesList->setCurrentItem(dutch);
        // The preview: the layer and the dialog itself in Dutch, with the catalogue's header.
        QCOMPARE(Translator::language(), QStringLiteral("nl"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Opties"));
        QCOMPARE(f.JvPageControl->tabText(0), QStringLiteral("Algemeen"));
        QCOMPARE(f.LabProgVersion->text(), QStringLiteral("Quillora 2.5.0"));
        QCOMPARE(f.LabTranslator->text(), QStringLiteral("Jan Vertaler"));
        QCOMPARE(f.LabDate->text(), QStringLiteral("2026-12-01 10:00+0100"));
        QCOMPARE(f.ChosenLanguage(), QStringLiteral("nl"));
        if (how == "cancel")
            QTest::mouseClick(f.CancelBtn, Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(&f, Qt::Key_Escape);
        else
            f.close();
        // All three ways reject the dialog and undo the preview: the translator has no language
        // again and strings come back untranslated.
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QCOMPARE(Translator::language(), QString());
        QCOMPARE(_("Options"), QStringLiteral("Options"));
        // Nothing stored.
        QCOMPARE(fx.settings.Language(), QString());
    }

    void okKeepsTheChosenLanguageAndItsHelpFile()
    {
        const QString locale = DutchLocale();
        if (locale.isEmpty())
            QSKIP("msgfmt (gettext) is not installed");
        Translator::setLocaleFolder(locale);
        Fixture fx;
        TOptionsForm &f = fx.Show();
        f.JvPageControl->setCurrentIndex(3);
        f.AvailableLanguagesList->setCurrentItem(LanguageItem(f, QStringLiteral("Nederlands")));
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        // OK keeps the previewed language active. OpeningLanguage still reports "en", the language
        // in force when the dialog opened.
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(f.ChosenLanguage(), QStringLiteral("nl"));
        QCOMPARE(f.OpeningLanguage(), QStringLiteral("en"));
        // The Dutch help is built beside the program: it is stored with the language (a language
        // without a help of its own keeps "help.chm": tst_languagelist).
        QCOMPARE(f.HelpFileToStore(), QStringLiteral("helpnl.chm"));
        QCOMPARE(Translator::language(), QStringLiteral("nl"));
    }

    void missingSoundFileIsReportedAndTheDialogStays()
    {
        QList<ShownMessage> shown;
        // The answerer stands in for the message box, records each message and answers Ok.
        SetMessageAnswerer([&](const ShownMessage &m) {
            shown << m;
            return QMessageBox::Ok;
        });
        // Warning on correction is on, so the sound field is enabled and is checked at OK.
        Fixture fx("[TMainForm]\nWarnOnCorrection=1\n");
        TOptionsForm &f = fx.Show();
        f.SoundEdit->setText(QStringLiteral("/no/such/ding.wav"));
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        QCOMPARE(shown.size(), 1);
        // A missing sound file gives one message naming the path. The dialog stays open on page 4,
        // the Autocorrection page, with the path left for editing.
        QVERIFY(shown[0].text.contains(QStringLiteral("/no/such/ding.wav")));
        QVERIFY(f.isVisible());
        QCOMPARE(f.JvPageControl->currentIndex(), 4);
        QCOMPARE(f.SoundEdit->text(), QStringLiteral("/no/such/ding.wav"));
        // Emptied, it means the default sound, and OK goes through.
        f.SoundEdit->clear();
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(shown.size(), 1);
    }
};

QUILLORA_TEST_MAIN(TestOptionsForm)
#include "tst_optionsform.moc"
