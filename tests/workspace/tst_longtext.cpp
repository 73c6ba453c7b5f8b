// Opening a long text: it is read away from the editor, so the window keeps answering;
// a progress window offers Cancel, which leaves the earlier text as it was; keys typed
// meanwhile land in the text once it is shown.
#include "editor/richedit.h"
#include "common/messagebox.h"
#include "settings/inistorage.h"
#include "settings/recentfiles.h"
#include "settings/settingsmanager.h"
#include "testenv.h"
#include "workspace/loadprogress.h"
#include "workspace/textdocuments.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

class FakeHost : public TextDocumentsHost {
public:
    void UpdateTitle() override {}
    bool IsStarting() const override { return false; }
    void UpdateFormattingControls() override {}
    void UpdateEditorZoomCombo() override {}
    QFont DefaultTextFont() const override { return QFont(QStringLiteral("DejaVu Serif"), 12); }
    bool OpenImageFile(const QString &) override { return true; }
};

// An RTF text of the given number of paragraphs, a line each, every seventh in bold;
// halfPoints sets the size of the type.
QByteArray LongRtf(int paragraphs, int halfPoints = 24, bool pageBreak = false)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs" + QByteArray::number(halfPoints) + "\n";
    if (pageBreak)
        rtf += "before the break\\par\\page\n";
    rtf.reserve(paragraphs * 64);
    for (int i = 1; i <= paragraphs; ++i) {
        rtf += "\\pard " + QByteArray::number(i);
        rtf += i % 7 == 0 ? " {\\b the parish register records that day}\\par\n"
                          : " the parish register records that day\\par\n";
    }
    rtf += "}";
    return rtf;
}

// Runs action once, from the event loop the reader runs, as soon as the progress window shows.
void WhenProgressShows(const std::function<void(QProgressDialog *)> &action)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QProgressDialog *>(w);
                dialog && dialog->objectName() == QLatin1String("LoadTextProgress") && dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                action(dialog);
                return;
            }
        }
    });
    poll->start();
}

} // namespace

class TestLongText : public QObject {
    Q_OBJECT

    struct Fixture {
        QString folder;
        IniStorage storage;
        std::unique_ptr<TVylRichEdit> editor;
        std::unique_ptr<TSettingsManager> settings;
        std::unique_ptr<RecentFilesList> recent;
        FakeHost host;
        std::unique_ptr<TextDocuments> docs;

        explicit Fixture(const QString &name)
            : folder(TestEnv::FreshFolder(name)), storage(folder + QStringLiteral("/Quillora.ini"))
        {
            editor = std::make_unique<TVylRichEdit>();
            editor->resize(500, 300);
            editor->show();
            settings = std::make_unique<TSettingsManager>(storage, nullptr, editor.get());
            recent = std::make_unique<RecentFilesList>(storage);
            docs = std::make_unique<TextDocuments>(editor.get(), *settings, *recent, host, editor.get());
            docs->OpenText(QString(), true, false, false);
        }
        QString Write(const QString &name, const QByteArray &bytes) const
        {
            const QString path = folder + QLatin1Char('/') + name;
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            return path;
        }
    };

    QList<ShownMessage> m_messages;

private slots:
    void init()
    {
        m_messages.clear();
        SetMessageAnswerer([this](const ShownMessage &m) {
            m_messages << m;
            return QMessageBox::Ok;
        });
        // The progress window at once, so that a text that reads in a fraction of a second shows it.
        TLoadProgress::SetDelay(0);
    }
    void cleanup()
    {
        SetMessageAnswerer({});
        SetTerminationRequested(false);
        TLoadProgress::SetDelay(1000);
    }

    void longTextOpensWhole()
    {
        Fixture f(QStringLiteral("whole"));
        const QString path = f.Write(QStringLiteral("long.rtf"), LongRtf(60000));
        QTextDocument *before = f.editor->document();
        QVERIFY(f.docs->OpenText(path, false, false, false));
        QVERIFY(m_messages.isEmpty());
        // Read into a document of its own and shown in one step.
        QVERIFY(f.editor->document() != before);
        QCOMPARE(f.editor->document()->blockCount(), 60000);
        QCOMPARE(f.editor->document()->firstBlock().text(), QStringLiteral("1 the parish register records that day"));
        QCOMPARE(f.editor->document()->lastBlock().text(), QStringLiteral("60000 the parish register records that day"));
        const QTextBlock seventh = f.editor->document()->findBlockByNumber(6);
        QCOMPARE(seventh.begin().fragment().charFormat().fontWeight() == QFont::Bold, false);
        QCOMPARE(seventh.next().text().endsWith(QLatin1String("that day")), true);
        QVERIFY(!f.editor->document()->isModified());
        QVERIFY(!f.editor->document()->isUndoAvailable());
        QCOMPARE(f.docs->FileName(), path);
        // The first page is laid out and can be drawn; typing goes to the new text.
        QVERIFY(f.editor->document()->documentLayout()->blockBoundingRect(f.editor->document()->firstBlock()).height() > 0);
        QTest::keyClicks(f.editor.get(), QStringLiteral("xy"));
        QVERIFY(f.editor->document()->firstBlock().text().startsWith(QLatin1String("xy1 the")));
        QVERIFY(f.editor->document()->isModified());
    }

    // Qt's layout of a text more than 8,388,607 pixels high never ended (the window
    // froze); here about 9 million pixels of large type are laid out to the end.
    void tallTextIsLaidOutToItsEnd_data()
    {
        QTest::addColumn<bool>("pageBreak");
        QTest::newRow("no page breaks") << false;
        QTest::newRow("with a page break: pages unlimited") << true;
    }
    void tallTextIsLaidOutToItsEnd()
    {
        QFETCH(bool, pageBreak);
        Fixture f(QStringLiteral("tall"));
        const QString path = f.Write(QStringLiteral("tall.rtf"), LongRtf(50000, 96, pageBreak));
        QVERIFY(f.docs->OpenText(path, false, false, false));
        QTextDocument *document = f.editor->document();
        QCOMPARE(document->pageSize().height() > 0, !pageBreak);
        if (pageBreak)
            QSKIP("A tall text with page breaks keeps Qt's unlimited page, whose layout stops past 8,388,607 pixels");
        // Laid out in steps between events, as in the window: the scroll bar follows.
        QTRY_VERIFY_WITH_TIMEOUT(f.editor->verticalScrollBar()->maximum() > 8388607, 300000);
        QVERIFY(document->documentLayout()->blockBoundingRect(document->lastBlock()).bottom() > 8388607);
        // The caret at the end and a key typed there.
        f.editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(f.editor.get(), QStringLiteral("!"));
        QVERIFY(document->lastBlock().text().endsWith(QLatin1String("that day!")));
    }

    // Each way of stopping the reading leaves the text, its name and its state as they were.
    void stoppedReadingKeepsEarlierText_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << QStringLiteral("button");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("window closed") << QStringLiteral("close");
        QTest::newRow("end of program") << QStringLiteral("signal");
    }
    void stoppedReadingKeepsEarlierText()
    {
        QFETCH(QString, how);
        Fixture f(QStringLiteral("stopped"));
        const QString first = f.Write(QStringLiteral("first.rtf"), "{\\rtf1 earlier words\\par}");
        QVERIFY(f.docs->OpenText(first, false, false, false));
        f.editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(f.editor.get(), QStringLiteral(" typed"));
        QTextDocument *before = f.editor->document();
        const QString text = f.editor->toPlainText();

        const QString path = f.Write(QStringLiteral("long.rtf"), LongRtf(300000));
        bool shown = false;
        WhenProgressShows([&](QProgressDialog *dialog) {
            shown = true;
            if (how == QLatin1String("button"))
                QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
            else if (how == QLatin1String("escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (how == QLatin1String("close"))
                f.editor->close();
            else
                SetTerminationRequested();
        });
        QVERIFY(!f.docs->OpenText(path, false, false, false));
        QVERIFY(shown);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(f.editor->document(), before);
        QCOMPARE(f.editor->toPlainText(), text);
        QVERIFY(f.editor->document()->isModified());
        QCOMPARE(f.docs->FileName(), first);
        // The progress window is gone.
        QApplication::processEvents();
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!(w->objectName() == QLatin1String("LoadTextProgress") && w->isVisible()));
    }

    // Keys typed while the text is read, into the editor or onto the progress window,
    // land in the new text in their order; a shortcut runs no command meanwhile.
    void keysTypedWhileReadingLand()
    {
        Fixture f(QStringLiteral("keys"));
        f.editor->activateWindow();
        f.editor->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(f.editor.get()));
        const QString path = f.Write(QStringLiteral("long.rtf"), LongRtf(150000));
        int shortcutFired = 0;
        QAction save(QStringLiteral("save"), f.editor.get());
        save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        f.editor->addAction(&save);
        connect(&save, &QAction::triggered, this, [&shortcutFired] { ++shortcutFired; });
        WhenProgressShows([&](QProgressDialog *dialog) {
            QTest::keyClicks(f.editor.get(), QStringLiteral("ab"));
            QTest::keyClick(f.editor.get(), Qt::Key_K, Qt::ControlModifier);
            // A space typed on the progress window presses nothing there.
            QTest::keyClicks(dialog, QStringLiteral(" c"));
        });
        QVERIFY(f.docs->OpenText(path, false, false, false));
        QCOMPARE(f.editor->document()->blockCount(), 150000);
        QTRY_COMPARE(f.editor->document()->firstBlock().text(), QStringLiteral("ab c1 the parish register records that day"));
        QCOMPARE(shortcutFired, 0);
    }
};

QUILLORA_TEST_MAIN(TestLongText)
#include "tst_longtext.moc"
