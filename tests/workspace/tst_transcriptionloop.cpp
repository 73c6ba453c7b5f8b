// The transcription loop in the real main window: a failed save stops whatever would
// replace the text, the keyboard comes back to the editor after mouse work on the image
// pane and its boxes, and the boxes, the view and dropped files do what was asked.
#include "mainformharness.h"

#include "editor/lineanchor.h"
#include "editor/richedit.h"
#include "imageview/imageviewcommands.h"
#include "imageview/imgview.h"
#include "imageview/pictfilecombo.h"
#include "settings/recentfiles.h"
#include "settings/settingsmanager.h"
#include "workspace/editorformatting.h"
#include "workspace/imagepanecommands.h"
#include "workspace/imageside.h"
#include "workspace/textdocuments.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QRegion>
#include <QTextBlock>
#include <QTextDocument>

namespace {
QString writeImage(const QString &path, int w, int h, QColor colour = Qt::gray)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    // A few dark lines, so that the picture is not one flat colour.
    for (int y = 10; y < h; y += 25)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(20, 20, 20));
    return image.save(path) ? QString() : QStringLiteral("cannot write ") + path;
}

// Types into whatever has the keyboard focus now, as the user's next keys would.
void typeNext(const QString &text)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "no widget has the focus");
    QTest::keyClicks(target, text);
}

// Records the areas of the widget that were painted.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget *w) : m_widget(w) { w->installEventFilter(this); }
    ~PaintRecorder() override { m_widget->removeEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QWidget *m_widget;
};
} // namespace

class TestTranscriptionLoop : public QObject {
    Q_OBJECT
private:
    // A shown window with the folder's middle page open and the editor holding the focus.
    TMainForm &openFolder(MainFormHarness &h, QString *dir, int w = 600, int height = 800)
    {
        TMainForm &window = h.Show();
        *dir = TestEnv::FreshFolder(QStringLiteral("pages"));
        for (const char *name : {"p1.png", "p2.png", "p3.png"}) {
            const QString error = writeImage(*dir + QLatin1Char('/') + QLatin1String(name), w, height);
            if (!error.isEmpty())
                qWarning("%s", qPrintable(error));
        }
        window.ImageCommands().OpenImageByPath(*dir + QStringLiteral("/p2.png"));
        window.FocusEditor();
        return window;
    }

private slots:
    // One text per image, saved without asking: when the save fails (here the backup
    // cannot be made), nothing that replaces the text goes on.
    void failedSaveStopsWhatWouldReplaceTheText_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("next image (F6)") << "F6";
        QTest::newRow("previous image (F5)") << "F5";
        QTest::newRow("image chosen in the list") << "list";
        QTest::newRow("image dropped on the window") << "drop";
        QTest::newRow("new text, save answered yes") << "new";
        QTest::newRow("closing the window") << "close";
    }
    void failedSaveStopsWhatWouldReplaceTheText()
    {
        QFETCH(QString, action);
        // Left and right pages alternate: a step that is refused keeps the page side too.
        MainFormHarness h("[TMainForm]\nEachPhotoApart=1\nSaveDontAsk=1\nMakeBackup=1\nHorizontalPositioningType=2\n");
        QString dir;
        TMainForm &w = openFolder(h, &dir);
        QCOMPARE(w.Settings().LastEditFile(), dir + "/p2.rtf");
        const bool leftPage = w.Settings().IsLeftPage();
        typeNext(QStringLiteral("first line"));
        QTest::keyClick(w.Editor(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFile::exists(dir + "/p2.rtf"));
        QVERIFY(!w.Editor()->document()->isModified());
        // The old backup is a folder: no backup can be made, so the save must fail.
        QVERIFY(QDir(dir).mkdir(QStringLiteral("p2.~rtf")));
        typeNext(QStringLiteral(" and the typing since"));
        h.messages.clear();
        h.answers << QMessageBox::Yes;

        ImagePaneCommands &images = w.ImageCommands();
        if (action == QLatin1String("F6") || action == QLatin1String("F5")) {
            QTest::keyClick(w.Editor(), action == QLatin1String("F6") ? Qt::Key_F6 : Qt::Key_F5);
        } else if (action == QLatin1String("list")) {
            images.PictFileCombo()->setCurrentIndex(2);
            emit images.PictFileCombo()->activated(2);
        } else if (action == QLatin1String("drop")) {
            w.DragDropHandlerDrop({dir + "/p3.png"});
        } else if (action == QLatin1String("new")) {
            w.Texts().FileNewActn()->trigger();
        } else {
            QVERIFY(!h.Close());
        }

        QVERIFY(!h.messages.isEmpty());
        QCOMPARE(h.messages.last().caption, QStringLiteral("Error making backup"));
        QCOMPARE(w.Settings().LastPictFile(), dir + "/p2.png");
        QCOMPARE(w.Settings().LastEditFile(), dir + "/p2.rtf");
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("first line and the typing since"));
        QVERIFY(w.Editor()->document()->isModified());
        QCOMPARE(images.PictFileCombo()->currentIndex(), 1);
        QCOMPARE(w.Settings().IsLeftPage(), leftPage);
        QVERIFY(w.isVisible());
    }

    // Save as that fails keeps the text's name: the text still lives only in the editor.
    void failedSaveAsKeepsTheName()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("saveas"));
        // A folder stands where the file would go: the save cannot succeed.
        QVERIFY(QDir(dir).mkdir(QStringLiteral("taken.rtf")));
        QTest::keyClicks(w.Editor(), QStringLiteral("words"));
        SetFileDialogAnswerer([&](const FileDialogOptions &) {
            FileDialogResult r;
            r.accepted = true;
            r.fileName = dir + "/taken.rtf";
            return r;
        });
        QVERIFY(!w.Texts().SaveTextAs());
        SetFileDialogAnswerer({});
        QVERIFY(w.Texts().IsNew());
        QVERIFY(w.Editor()->document()->isModified());
        QVERIFY(!w.RecentFiles().Items().contains(dir + "/taken.rtf"));
    }

    // After mouse work on the image pane or its boxes the next keys land in the text.
    void keyboardComesBackToTheEditor_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("right-click on the picture, Escape") << "menu-escape";
        QTest::newRow("right-click on the picture, a menu command") << "menu-command";
        QTest::newRow("click on the picture") << "click";
        QTest::newRow("image list opened and closed with Escape") << "list-escape";
        QTest::newRow("zoom box, a number and Enter") << "zoom-box";
    }
    void keyboardComesBackToTheEditor()
    {
        QFETCH(QString, work);
        MainFormHarness h;
        QString dir;
        TMainForm &w = openFolder(h, &dir, 1600, 1200);
        TVylImgView *view = w.ImgView();
        const QPoint middle = view->GetViewportRect().center();
        if (work.startsWith(QLatin1String("menu"))) {
            QTest::mouseClick(view, Qt::RightButton, {}, middle);
            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            if (work == QLatin1String("menu-escape")) {
                QTest::keyClick(menu, Qt::Key_Escape);
            } else {
                QAction *zoomIn = w.Action(QStringLiteral("actZoomIn"));
                QVERIFY(zoomIn);
                menu->setActiveAction(zoomIn);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        } else if (work == QLatin1String("click")) {
            QTest::mouseClick(view, Qt::LeftButton, {}, middle);
        } else if (work == QLatin1String("list-escape")) {
            TPictFileCombo *combo = w.ImageCommands().PictFileCombo();
            QTest::mouseClick(combo, Qt::LeftButton);
            QTRY_VERIFY(combo->view()->isVisible());
            QTest::keyClick(combo->view(), Qt::Key_Escape);
            QTRY_VERIFY(!combo->view()->isVisible());
        } else {
            QComboBox *box = w.ViewCommands().ZoomCombo();
            QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), QStringLiteral("30"));
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            // The number typed is the zoom: no completion to 300.
            QCOMPARE(view->Zoom(), 30);
        }
        // Under X the window is active again once a menu or list closes; the offscreen
        // platform leaves that to the test.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTest::qWait(50);
        if (QApplication::activeWindow() != &w) {
            QApplication::setActiveWindow(&w);
            QVERIFY(QTest::qWaitForWindowActive(&w));
        }
        QTRY_VERIFY(w.Editor()->hasFocus());
        typeNext(QStringLiteral("keys after"));
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("keys after"));
        // Nothing typed went to the image list as a keyboard search.
        QCOMPARE(w.Settings().LastPictFile(), dir + "/p2.png");
    }

    // A change chosen from the list and cancelled at the save question: the list shows
    // the image that is still on screen.
    void cancelledListChoiceShowsTheCurrentImage()
    {
        MainFormHarness h("[TMainForm]\nEachPhotoApart=1\n");
        QString dir;
        TMainForm &w = openFolder(h, &dir);
        typeNext(QStringLiteral("unsaved"));
        h.answers << QMessageBox::Cancel;
        TPictFileCombo *combo = w.ImageCommands().PictFileCombo();
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        QCOMPARE(h.messages.last().caption, QStringLiteral("Save file?"));
        QCOMPARE(w.Settings().LastPictFile(), dir + "/p2.png");
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(combo->currentText(), QStringLiteral("p2.png"));
    }

    void numberBoxesTakeWhatIsTyped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::newRow("zoom 30, not 300") << "zoom" << "30" << 30;
        QTest::newRow("zoom 20, not 200") << "zoom" << "20" << 20;
        QTest::newRow("zoom 45, a new entry") << "zoom" << "45" << 45;
        QTest::newRow("editor zoom 20, not 200") << "editor" << "20" << 20;
    }
    void numberBoxesTakeWhatIsTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        MainFormHarness h;
        QString dir;
        TMainForm &w = openFolder(h, &dir);
        QComboBox *combo = box == QLatin1String("zoom") ? w.ViewCommands().ZoomCombo() : w.Formatting().EditorZoomCombo();
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), typed);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCOMPARE(box == QLatin1String("zoom") ? w.ImgView()->Zoom() : w.Editor()->Zoom(), expected);
    }

    // The main window's view keeps a small page at its left and top edges and shows a
    // turned page from its top.
    void pageSitsAtTheEdgesOfThePane()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("small"));
        QCOMPARE(writeImage(dir + "/small.png", 300, 200), QString());
        QCOMPARE(writeImage(dir + "/tall.png", 1200, 3000), QString());
        TVylImgView *view = w.ImgView();
        QVERIFY(!view->Centered());
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/small.png"));
        QVERIFY(view->GetViewportRect().width() > 300);
        QCOMPARE(view->PaintContext().Offset, QPointF(view->GetViewportRect().topLeft()));

        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/tall.png"));
        w.Action(QStringLiteral("RotateRightActn"))->trigger();
        QCOMPARE(view->Bitmap().width(), 3000);
        QCOMPARE(view->VertImagePos(), 0);
    }

    // Every extension the image readers take opens a dropped file in the image pane.
    void droppedImagesOpenByTheReadersExtensions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("image");
        for (const char *name : {"a.jpe", "a.JFIF", "a.dib", "a.ico", "a.pnm", "a.tiff", "a.fax", "a.pdf", "a.PNG"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        for (const char *name : {"a.rtf", "a.txt", "a", "a.jpg.rtf"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void droppedImagesOpenByTheReadersExtensions()
    {
        QFETCH(QString, name);
        QFETCH(bool, image);
        QCOMPARE(IsImageFileName(QStringLiteral("/some/folder/") + name), image);
    }
    void droppedJpeOpensInTheImagePane()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("jpe"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(dir + "/scan.jpe", "JPEG"));
        w.DragDropHandlerDrop({dir + "/scan.jpe"});
        QCOMPARE(w.Settings().LastPictFile(), dir + "/scan.jpe");
        QVERIFY(w.Texts().IsNew());
        QVERIFY(w.Editor()->toPlainText().isEmpty());
    }

    // With the image closed the band is not drawn on the empty view.
    void bandIsNotDrawnOnAnEmptyView()
    {
        MainFormHarness h;
        QString dir;
        TMainForm &w = openFolder(h, &dir);
        TVylImgView *view = w.ImgView();
        view->SetRulerVisible(true);
        QVERIFY(view->RulerVisible());
        w.ImageCommands().FileCloseImageFileActn()->trigger();
        QVERIFY(view->BitmapEmpty());
        // The view's own painting, without the first-start page that covers an empty view.
        QImage shot(view->GetViewportRect().size(), QImage::Format_RGB32);
        view->render(&shot, QPoint(), QRegion(view->GetViewportRect()), QWidget::DrawWindowBackground);
        const QRgb background = view->Color().rgb() | 0xff000000u;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 7)
                QCOMPARE(shot.pixel(x, y) | 0xff000000u, background);
    }

    // The view's colours where the list's progress bar runs under the name.
    void progressTextIsLegible()
    {
        QCOMPARE(ProgressTextColor(Qt::white, Qt::black), QColor(Qt::black));
        QCOMPARE(ProgressTextColor(QColor(20, 20, 20), Qt::black), QColor(20, 20, 20));
        MainFormHarness h;
        TMainForm &w = h.Show();
        QAction *original = w.Action(QStringLiteral("OriginalImageActn"));
        QVERIFY(original->isCheckable());
        // In the menu the check mark shows the state.
        QVERIFY(!original->isIconVisibleInMenu());
    }

    // A text replaced at an editor zoom other than 100 % is drawn anew over the whole view.
    void replacedTextRepaintsTheWholeEditor()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        TVylRichEdit *editor = w.Editor();
        editor->SetZoom(200);
        QTest::keyClicks(editor, QStringLiteral("old text that must go away"));
        QApplication::processEvents();
        PaintRecorder recorder(editor->viewport());
        const QString dir = TestEnv::FreshFolder(QStringLiteral("repaint"));
        QFile file(dir + "/other.rtf");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1\\ansi new\\par}");
        file.close();
        h.answers << QMessageBox::No;
        w.Texts().OpenTextByName(dir + "/other.rtf");
        QCOMPARE(editor->toPlainText(), QStringLiteral("new"));
        QTRY_VERIFY(recorder.painted.contains(editor->viewport()->rect()));
    }

    // OK in the font dialog on a text whose font is not installed keeps the font's name.
    void fontDialogKeepsAMissingFontsName()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        TVylRichEdit *editor = w.Editor();
        QTest::keyClicks(editor, QStringLiteral("word"));
        editor->selectAll();
        TEditorFormatting::SetFontDialogAnswerer([](const QFont &initial, const QString &) {
            // What the dialog hands back on OK: the face it showed.
            QFont shown(QFontInfo(initial).family());
            shown.setPointSize(initial.pointSize());
            return std::optional<QFont>(shown);
        });
        const QString name = QStringLiteral("No Such Font Family Here");
        QTextCharFormat format;
        format.setFontFamilies({name});
        editor->textCursor().mergeCharFormat(format);
        w.Action(QStringLiteral("CurFontActn"))->trigger();
        TEditorFormatting::SetFontDialogAnswerer({});
        QCOMPARE(editor->SelAttributes().Record().Name, name);
    }

    // Every Enter breaks the paragraph, the first double Enter of a new profile included, and
    // the paragraphs keep the format the text starts with.
    void everyEnterBreaksTheParagraph_data()
    {
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<bool>("queued"); // all keys waiting before the window has answered any
        QTest::newRow("typed") << false << false;
        QTest::newRow("typed, with an image") << true << false;
        QTest::newRow("queued on a window just shown") << false << true;
        QTest::newRow("queued, with an image") << true << true;
    }
    void everyEnterBreaksTheParagraph()
    {
        QFETCH(bool, withImage);
        QFETCH(bool, queued);
        MainFormHarness h;
        QString dir;
        TMainForm &w = withImage ? openFolder(h, &dir) : h.Show();
        w.FocusEditor();
        QVERIFY(w.Editor()->hasFocus());
        const QTextBlockFormat start = w.Editor()->textCursor().blockFormat();
        struct Key {
            Qt::Key key;
            QString text;
        };
        QList<Key> keys;
        const auto word = [&keys](const QString &text) {
            for (const QChar c : text)
                keys << Key{Qt::Key(QKeySequence(QString(c.toUpper()))[0].key()), QString(c)};
        };
        const Key enter{Qt::Key_Return, QStringLiteral("\r")};
        word(QStringLiteral("word"));
        keys << enter << enter;
        word(QStringLiteral("y"));
        keys << enter << enter << enter;
        word(QStringLiteral("z"));
        if (queued) {
            for (const Key &k : keys) {
                QCoreApplication::postEvent(w.Editor(), new QKeyEvent(QEvent::KeyPress, k.key, Qt::NoModifier, k.text));
                QCoreApplication::postEvent(w.Editor(),
                                            new QKeyEvent(QEvent::KeyRelease, k.key, Qt::NoModifier, k.text));
            }
        } else {
            for (const Key &k : keys)
                QTest::keyClick(QApplication::focusWidget(), k.key, Qt::NoModifier);
        }
        QTRY_COMPARE(w.Editor()->toPlainText(), QStringLiteral("word\n\ny\n\n\nz"));
        // With an image, each paragraph ended with text in it also records where it was
        // read (its anchors); apart from them the format is the one the text started with.
        for (QTextBlock b = w.Editor()->document()->begin(); b.isValid(); b = b.next()) {
            QTextBlockFormat format = b.blockFormat();
            QCOMPARE(format.hasProperty(LineAnchors::Property), withImage && b.next().isValid() && !b.text().isEmpty());
            format.clearProperty(LineAnchors::Property);
            QCOMPARE(format, start);
        }
    }
};

QUILLORA_TEST_MAIN(TestTranscriptionLoop)
#include "tst_transcriptionloop.moc"
