// Files named on the command line reach the real main window as a drop would:
// the image in the image pane, the text in the editor, and the keyboard in the text.
#include "../workspace/mainformharness.h"

#include "editor/richedit.h"
#include "settings/settingsmanager.h"
#include "startup/application.h"
#include "workspace/textdocuments.h"

#include <QImage>

class TestStartupFiles : public QObject {
    Q_OBJECT
private:
    // The format follows the `.jpg` suffix given to `QImage::save`; an empty result tells the
    // caller the save failed.
    static QString writePage(const QString &path)
    {
        QImage image(200, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image.save(path) ? path : QString();
    }

private slots:
    // The list gives the text, then the image, then a `second.rtf` that was never written. The
    // window must still show the first text and record the image as the last picture.
    void imageAndText()
    {
        MainFormHarness h;
        TMainForm &window = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("given"));
        const QString image = writePage(dir + QStringLiteral("/page 1.jpg"));
        QVERIFY(!image.isEmpty());
        const QString text = dir + QStringLiteral("/letter.rtf");
        QVERIFY(TestEnv::WriteFile(text, "{\\rtf1\\ansi Dear sir}"));

        StartupValues values;
        values.StartupFiles = {text, image, dir + QStringLiteral("/second.rtf")};
        OpenStartupFiles(window, values);

        QCOMPARE(window.Settings().LastPictFile(), image);
        QCOMPARE(window.Texts().FileName(), text);
        QVERIFY(window.Editor()->toPlainText().contains(QStringLiteral("Dear sir")));
        // The next key typed lands in the text.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.Editor()));
        // The keys go to whatever widget has focus, not straight to the editor, so the check
        // proves that typing lands in the text.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
        QVERIFY(window.Editor()->toPlainText().contains(QLatin1Char('X')));
    }

    // `last.rtf` is opened first to stand for the text of an earlier session; `StartWithNewText`
    // with no files must replace it with a new, empty text.
    void newTextInsteadOfTheLast()
    {
        MainFormHarness h;
        TMainForm &window = h.Show();
        const QString text = TestEnv::FreshFolder(QStringLiteral("last")) + QStringLiteral("/last.rtf");
        QVERIFY(TestEnv::WriteFile(text, "{\\rtf1\\ansi Yesterday}"));
        window.Texts().OpenTextByName(text);
        QCOMPARE(window.Texts().FileName(), text);
        QVERIFY(!window.Texts().IsNew());

        StartupValues values;
        values.StartWithNewText = true;
        OpenStartupFiles(window, values);
        QVERIFY(window.Texts().IsNew());
        QVERIFY(!window.Editor()->toPlainText().contains(QStringLiteral("Yesterday")));
    }
};

QUILLORA_TEST_MAIN(TestStartupFiles)
#include "tst_startupfiles.moc"
