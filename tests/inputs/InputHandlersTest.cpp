/*
 * Drives the main window's input-list commands through WindowFixture: adding files, scanning a
 * folder, clearing the list, adding samples, keys and double-click on ListView1, and drag and drop
 * onto its viewport. Before each click the fixture's prompts and dialogs are given queued answers;
 * afterwards the test inspects what was asked, noticed, opened and stored in settings. With the
 * standard pump interval at 0, whileWalking can run commands from the events a scan or drop lets
 * through, which is how the tests check the rows when commands arrive mid-walk. Rows are compared
 * in tree-relative form.
 */
#include "core/EventPump.h"
#include "core/Failure.h"
#include "core/NativePath.h"
#include "inputs/InputList.h"
#include "tests/inputs/TempTree.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractItemModelTester>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
// Compared verbatim, including the two carriage returns that separate the lines of the prompt.
const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
}

class InputHandlers : public WindowFixture
{
protected:
    TempTree tree;

    void SetUp() override
    {
        WindowFixture::SetUp();
        // Every pump call lets events run, so commands can be issued in the middle of a walk.
        EventPump::setStandardInterval(0);
        makeWindow();
    }
    // Puts the interval back to 20 so the 0 set here does not carry into other tests.
    void TearDown() override { EventPump::setStandardInterval(20); }

    InputList& rows() { return window->inputList(); }
    // Paths outside the tree, such as "/already.pdf", come back unchanged.
    QStringList relativeRows() const { return tree.relative(window->inputList().paths()); }

    // Queues the typed extension and the chosen folder before the click; the scan then takes the
    // answers in that order.
    void scan(const QString& extension, const QString& folder)
    {
        prompts.answerText(extension);
        dialogs.answer({ folder });
        window->PushButton4->click();
    }

    // The assertion ends only this helper on failure, but the test has already recorded the
    // failure.
    void select(int row)
    {
        window->ListView1->setCurrentIndex(rows().index(row));
        ASSERT_EQ(window->ListView1->selectionModel()->selectedRows().size(), 1);
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window->ListView1, Qt::Key(key), modifiers);
    }

    // Runs the action once, from the events a walk lets run, as soon as the condition holds.
    void whileWalking(std::function<bool()> condition, std::function<void()> action)
    {
        // The timer belongs to the window, so it goes away with it; capturing by value copies both
        // callbacks and the timer pointer into the slot.
        auto* timer = new QTimer(window.get());
        QObject::connect(timer, &QTimer::timeout, [=] {
            if (!condition())
                return;
            // Stopped before acting so the action runs only once even if it lets events run
            // itself; actedDuringWalk then proves it ran.
            timer->stop();
            action();
            ++actedDuringWalk;
        });
        timer->start(0);
    }
    int actedDuringWalk = 0;

    // Sends a drag enter and, when accepted, a drop of the URLs; true when the drop was accepted.
    bool drop(const QList<QUrl>& urls, const QString& text = {})
    {
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        QWidget* viewport = window->ListView1->viewport();
        const QPoint at = viewport->rect().center();
        // Enter, move and drop are sent synchronously at the viewport's centre; the drop is sent
        // even after a refused enter, to check that it is refused as well.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        const bool enterAccepted = enter.isAccepted();
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        EXPECT_EQ(move.isAccepted(), enterAccepted);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropped);
        EXPECT_EQ(dropped.isAccepted(), enterAccepted);
        return enterAccepted;
    }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(tree.path(relative)); }
};

TEST_F(InputHandlers, ListHasItsColumnTipAndTakesDrops)
{
    EXPECT_EQ(window->ListView1->model(), &rows());
    EXPECT_EQ(rows().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "PDF File(s)");
    EXPECT_EQ(window->ListView1->toolTip(),
        "Drag and drop files here. Double-click item to remove it. Move bar to right and out "
        "of window to reveal full names.");
    EXPECT_TRUE(window->ListView1->viewport()->acceptDrops());
}

// Five queued answers: a cancel, one full path, and three folder-plus-names lists; a folder with
// or without a trailing slash gives the same "/Docs/a.pdf", which is therefore not added twice.
TEST_F(InputHandlers, FileDialogAppendsTheChosenFilesInOrder)
{
    dialogs.answer({});
    dialogs.answer({ "/x//odd path/~a.PDF" });
    dialogs.answer({ "/", "b.pdf", "a.pdf" });
    dialogs.answer({ "/Docs", "a.pdf", "c d.pdf" });
    dialogs.answer({ "/Docs/", "a.pdf" });
    for (int i = 0; i < 5; ++i)
        window->PushButton7->click();
    // A path already listed is not added again.
    EXPECT_EQ(rows().paths(),
        (QStringList {
            "/x//odd path/~a.PDF", "/b.pdf", "/a.pdf", "/Docs/a.pdf", "/Docs/c d.pdf" }));
    ASSERT_EQ(dialogs.calls().size(), 5u);
    EXPECT_EQ(dialogs.calls().front().kind, "open");
    // Title and pipe-separated filter are checked as given, so a change to either shows here.
    EXPECT_EQ(dialogs.calls().front().title, "Add File(s) - Hold Ctrl to select multiple files");
    EXPECT_EQ(dialogs.calls().front().filter, "All Files (*.pdf)|*.pdf|");
    EXPECT_TRUE(prompts.asked().empty());
}

// Backspace removes nothing, Delete removes the selected row with any modifiers, and a
// double-click removes the clicked row, all without asking.
TEST_F(InputHandlers, DeleteAndDoubleClickRemoveTheSelectedRowSilently)
{
    rows().append(QStringList { "/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf", "/e.pdf" });
    press(Qt::Key_Delete); // nothing selected
    EXPECT_EQ(rows().count(), 5);
    select(1);
    press(Qt::Key_Backspace);
    EXPECT_EQ(rows().count(), 5);
    press(Qt::Key_Delete);
    EXPECT_EQ(rows().paths(), (QStringList { "/a.pdf", "/c.pdf", "/d.pdf", "/e.pdf" }));
    select(3);
    press(Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(rows().paths(), (QStringList { "/a.pdf", "/c.pdf", "/d.pdf" }));
    // Shown and exposed first, so visualRect gives the row's real place for the mouse clicks.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect second = window->ListView1->visualRect(rows().index(1));
    // The single click selects "/c.pdf", which the double-click then removes, leaving "/a.pdf" and
    // "/d.pdf".
    QTest::mouseClick(window->ListView1->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(window->ListView1->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(rows().paths(), (QStringList { "/a.pdf", "/d.pdf" }));
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(InputHandlers, ClearListEmptiesOnlyTheInputList)
{
    window->PushButton8->click(); // already empty: no message
    rows().append(QStringList { "/a.pdf", "/a.pdf" });
    window->PushButton8->click();
    EXPECT_EQ(rows().count(), 0);
    EXPECT_TRUE(prompts.asked().empty());
}

// Expected order goes level by level: R's own files, then A's and B's, then A/Sub's; "~draft.pdf"
// and the hidden folder ".h" are left out, while the dot file ".6.pdf" is kept.
TEST_F(InputHandlers, FolderScanAsksThenAddsTheTreeLevelByLevel)
{
    tree.make({ "R/1.pdf", "R/A/2.PDF", "R/B/3.pdf", "R/A/Sub/4.pdf", "R/A/~draft.pdf",
        "R/.h/5.pdf", "R/.6.pdf", "R/notes.txt" });
    std::vector<PointerKind> pointerDuringWalk;
    // The condition always holds, so the action runs at the first event during the walk and
    // records the pointer then.
    whileWalking([] { return true; }, [&] { pointerDuringWalk.push_back(window->kind()); });
    scan(QStringLiteral("pdf"), tree.path("R"));
    EXPECT_EQ(relativeRows(),
        (QStringList { "R/.6.pdf", "R/1.pdf", "R/A/2.PDF", "R/B/3.pdf", "R/A/Sub/4.pdf" }));
    const std::vector<Question> asked = prompts.asked(QStringLiteral("text"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().title, "");
    EXPECT_EQ(asked.front().text, kExtensionPrompt);
    // With nothing stored yet the prompt proposes "pdf".
    EXPECT_EQ(asked.front().defaultText, "pdf");
    EXPECT_EQ(settings->readSetting(QStringLiteral("Extension"), {}), "pdf");
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls().front().kind, "folder");
    EXPECT_EQ(dialogs.calls().front().title, "Please select folder:");
    EXPECT_EQ(pointerDuringWalk, std::vector<PointerKind> { PointerKind::Busy });
    EXPECT_EQ(window->kind(), PointerKind::Default);

    // The same folder again adds only the files not yet listed, and says how many were; the
    // prompt proposes "pdf" again.
    scan(QStringLiteral("txt"), tree.path("R"));
    scan(QStringLiteral("*"), tree.path("R/A"));
    // The third prompt proposes "pdf" although "txt" was typed last, while the setting still ends
    // as the last typed "*".
    EXPECT_EQ(prompts.asked(QStringLiteral("text")).back().defaultText, "pdf");
    EXPECT_EQ(relativeRows().mid(5), QStringList { "R/notes.txt" });
    EXPECT_EQ(
        prompts.notices(), QStringList { "2 file(s) already in the list were not added again." });
    EXPECT_EQ(settings->readSetting(QStringLiteral("Extension"), {}), "*");
    EXPECT_TRUE(prompts.errors().isEmpty());
}

TEST_F(InputHandlers, FolderScanTakesTheExtensionHoweverTyped)
{
    // "b..pdf" still ends in ".pdf" and must match.
    tree.make({ "a.pdf", "b..pdf", "c.PDF", "d.txt" });
    const QStringList pdfs { "a.pdf", "b..pdf", "c.PDF" };
    // One leading "*" and one leading "." go, and so do surrounding spaces; the listing ignores
    // letter case. What is kept is the cleaned text.
    for (const auto& [typed, stored] : std::vector<std::pair<QString, QString>> { { "pdf", "pdf" },
             { "PDF", "PDF" }, { ".pdf", "pdf" }, { "*.pdf", "pdf" }, { " *.pdf ", "pdf" } }) {
        rows().clear();
        scan(typed, tree.root());
        EXPECT_EQ(relativeRows(), pdfs) << typed.toStdString();
        EXPECT_EQ(settings->readSetting(QStringLiteral("Extension"), {}), stored);
    }
    // "*" and "*.*" both mean every file.
    for (const QString typed : { "*", "*.*" }) {
        rows().clear();
        scan(typed, tree.root());
        EXPECT_EQ(relativeRows(), pdfs + QStringList { "d.txt" }) << typed.toStdString();
        EXPECT_EQ(settings->readSetting(QStringLiteral("Extension"), {}), "*");
    }
    EXPECT_TRUE(prompts.errors().isEmpty());
}

TEST_F(InputHandlers, CancelledScanAddsNothing)
{
    tree.make({ "a.pdf" });
    // A cancelled prompt and an empty answer both stop before the folder dialog and store nothing.
    prompts.answerText(std::nullopt);
    window->PushButton4->click();
    prompts.answerText(QString());
    window->PushButton4->click();
    EXPECT_EQ(settings->readSetting(QStringLiteral("Extension"), "unset"), "unset");
    prompts.answerText(QStringLiteral("doc"));
    // Here the extension is stored although the folder dialog is cancelled, so exactly one dialog
    // call is made in all.
    dialogs.answer({});
    window->PushButton4->click();
    EXPECT_EQ(settings->readSetting(QStringLiteral("Extension"), {}), "doc");
    EXPECT_EQ(rows().count(), 0);
    EXPECT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(window->kind(), PointerKind::Default);
}

// Four folders of three files each, behind two rows already listed.
TEST_F(InputHandlers, CommandsDuringAScanLeaveTheRowsRight)
{
    QStringList expected;
    for (const char* folder : { "A", "B", "C", "D" })
        for (int i = 1; i <= 3; ++i)
            expected.append(QStringLiteral("%1/%2.pdf").arg(folder).arg(i));
    tree.make(expected);
    rows().append(QStringList { "/before-1.pdf", "/before-2.pdf" });

    // Delete removes the selected row at once; the scan goes on appending after it.
    whileWalking([&] { return rows().count() == 2 + 3; },
        [&] {
            select(3);
            press(Qt::Key_Delete);
            // A second scan while one walks is ignored: no prompt is shown.
            window->PushButton4->click();
            // A drop while one walks is refused.
            EXPECT_FALSE(drop({ url("A/1.pdf") }));
        });
    scan(QStringLiteral("pdf"), tree.root());
    ASSERT_EQ(actedDuringWalk, 1);
    QStringList afterDelete = QStringList { "/before-1.pdf", "/before-2.pdf" } + expected;
    afterDelete.removeAt(3);
    EXPECT_EQ(relativeRows(), afterDelete);

    // "Clear List" empties what is there; the rows still to come are appended afterwards.
    window->PushButton8->click();
    int countAtClear = -1;
    whileWalking([&] { return rows().count() > 4; },
        [&] {
            countAtClear = rows().count();
            window->PushButton8->click();
        });
    scan(QStringLiteral("pdf"), tree.root());
    ASSERT_EQ(actedDuringWalk, 2);
    // Bounds strictly between 4 and 12 prove the clear came mid-walk; the rows left are exactly
    // the files listed after it.
    ASSERT_GT(countAtClear, 4);
    ASSERT_LT(countAtClear, expected.size());
    EXPECT_EQ(relativeRows(), expected.mid(countAtClear));
    EXPECT_EQ(window->kind(), PointerKind::Default);
    // Two prompts only: the scan clicked mid-walk asked nothing.
    EXPECT_EQ(prompts.asked(QStringLiteral("text")).size(), 2u);
}

TEST_F(InputHandlers, DragWithoutLocalFilesIsRefused)
{
    EXPECT_FALSE(drop({}, QStringLiteral("/tmp/some.pdf")));
    EXPECT_FALSE(drop({ QUrl(QStringLiteral("https://example.com/a.pdf")) }));
    EXPECT_EQ(rows().count(), 0);
}

TEST_F(InputHandlers, DropAppendsFilesAndFolderTreesInDroppedOrder)
{
    tree.make({ "x.doc", "~temp.pdf", "F/~$draft.pdf", "F/report.pdf", "F/notes.txt", "F/S/d.pdf",
        "G/g.pdf", "Empty/" });
    rows().append(QStringLiteral("/already.pdf"));
    // Fatal mode makes any wrong model signal during the drop's inserts end the test.
    QAbstractItemModelTester tester(&rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(drop(
        { url("x.doc"), url("F"), url("gone.pdf"), url("Empty"), url("~temp.pdf"), url("G") }));
    // x.doc is kept because a drop is not filtered by extension; "~$draft.pdf" inside F is left
    // out while a dropped "~temp.pdf" is kept, and Empty adds nothing.
    EXPECT_EQ(relativeRows(),
        (QStringList { "/already.pdf", "x.doc", "F/notes.txt", "F/report.pdf", "F/S/d.pdf",
            "~temp.pdf", "G/g.pdf" }));
    // The one path that brought nothing is said once the rows are in, as after a folder scan.
    EXPECT_EQ(prompts.notices(),
        QStringList { "1 folder or file was skipped:\n" + tree.path("gone.pdf")
            + ": No such file or directory" });
    // The notice is the only question shown.
    EXPECT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(window->kind(), PointerKind::Default);
}

TEST_F(InputHandlers, CommandsDuringADropLeaveTheRowsRight)
{
    tree.make({ "A/1.pdf", "A/2.pdf", "B/3.pdf", "B/4.pdf", "C/5.pdf" });
    whileWalking([&] { return rows().count() == 2; },
        [&] {
            window->PushButton8->click();
            EXPECT_FALSE(drop({ url("C") }));
        });
    // url("") names the tree root, whose folders A, B and C are walked in turn; after A's two rows
    // the clear empties the list and the drop of C is refused.
    EXPECT_TRUE(drop({ url("") }));
    EXPECT_EQ(actedDuringWalk, 1);
    EXPECT_EQ(relativeRows(), (QStringList { "B/3.pdf", "B/4.pdf", "C/5.pdf" }));
}

TEST_F(InputHandlers, SampleFilesAreAppendedThenTheFolderOffered)
{
    // Only the top level of Samples is taken, any extension and tilde names included, without
    // entering Sub.
    writeProgramFile(QStringLiteral("Samples/b.pdf"), "b");
    writeProgramFile(QStringLiteral("Samples/A.pdf"), "a");
    writeProgramFile(QStringLiteral("Samples/~c.txt"), "c");
    writeProgramFile(QStringLiteral("Samples/Sub/d.pdf"), "d");
    const QString samples = programFolder() + QStringLiteral("/Samples/");
    // The first click's question is answered no and the second's yes, so the folder is opened
    // once; the second click adds no duplicates.
    prompts.answerYesNo(false);
    prompts.answerYesNo(true);
    window->PushButton9->click();
    window->PushButton9->click();
    const QStringList once { samples + "A.pdf", samples + "b.pdf", samples + "~c.txt" };
    EXPECT_EQ(rows().paths(), once);
    const std::vector<Question> asked = prompts.asked(QStringLiteral("yesno"));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.front().text,
        "Would you like this software to open the folder where these sample files are stored "
        "(so that you can view them before working with them)?");
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.front(), QUrl::fromLocalFile(samples));
}

// Asked even though the folder is missing, but nothing is opened and no error is shown.
TEST_F(InputHandlers, MissingSampleFolderStillAsksButOpensNothing)
{
    prompts.answerYesNo(true);
    window->PushButton9->click();
    EXPECT_EQ(rows().count(), 0);
    EXPECT_EQ(prompts.asked(QStringLiteral("yesno")).size(), 1u);
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(prompts.errors().isEmpty());
}

namespace
{
// Dialogs that fail the way a broken platform dialog would.
class FailingDialogs : public FileDialogs
{
public:
    QStringList openFiles(const QString&, const QString&) override
    {
        throw Failure("no open dialog");
    }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString browseFolder(const QString&) override { throw Failure("no folder browser"); }
};
} // namespace

TEST_F(InputHandlers, FailingDialogsAreReportedWithTheirStepAndTheHandlerGoesOn)
{
    FailingDialogs failing;
    // The fixture's services, except that dialogs are the failing ones.
    Services services { prompts, failing, desktop, *settings, programFolder(), [] { return 0.5; },
        {} };
    MainWindow w(services);
    w.startUp();
    w.PushButton7->click();
    prompts.answerText(QStringLiteral("pdf"));
    w.PushButton4->click();
    const QStringList errors = prompts.errors();
    ASSERT_EQ(errors.size(), 2);
    // Each error starts with the failure's message and a CRLF and then names the handler it came
    // from.
    EXPECT_TRUE(errors.at(0).startsWith("no open dialog\r\n"));
    EXPECT_TRUE(errors.at(0).contains("Form1.PushButton7_Click at line 108\r\r"));
    EXPECT_TRUE(errors.at(1).startsWith("no folder browser\r\n"));
    EXPECT_TRUE(errors.at(1).contains("Form1.PushButton4_Click at line 106\r\r"));
    // The scan stopped at the empty folder: nothing added, the pointer never left the arrow.
    EXPECT_EQ(w.inputList().count(), 0);
    EXPECT_EQ(w.kind(), PointerKind::Default);
    // The extension was stored before the folder browser failed.
    EXPECT_EQ(settings->readSetting(QStringLiteral("Extension"), {}), "pdf");
}

#ifdef Q_OS_UNIX
TEST_F(InputHandlers, FolderScanListsWhatItSkippedInOneNoticeAfterTheScan)
{
    tree.make({ "R/good.pdf", "R/A/also.pdf" });
    const QByteArray root = QFile::encodeName(tree.path("R"));
    // A file and a folder whose names hold a byte that is not valid UTF-8.
    ASSERT_EQ(::close(::open((root + "/caf\xe9.pdf").constData(), O_CREAT | O_WRONLY, 0644)), 0);
    ASSERT_EQ(::mkdir((root + "/dir\xff").constData(), 0755), 0);
    ASSERT_EQ(::close(::open((root + "/dir\xff/in.pdf").constData(), O_CREAT | O_WRONLY, 0644)), 0);
    // A folder below which no path may go deeper.
    const QByteArray name(250, 'L');
    int level = ::open(root.constData(), O_RDONLY);
    for (int depth = 0; depth < 17 && level >= 0; ++depth) {
        ::mkdirat(level, name.constData(), 0755);
        const int next = ::openat(level, name.constData(), O_RDONLY);
        ::close(level);
        level = next;
    }
    // Fails if any level could not be opened, which would have ended the loop early.
    ASSERT_GE(level, 0);
    ::close(level);

    std::vector<int> rowsWhenNoticed;
    // Records the row count when the notice is shown; 4 proves it comes after every row is in.
    prompts.onQuestion = [&](const Question& question) {
        if (question.kind == QStringLiteral("notify"))
            rowsWhenNoticed.push_back(rows().count());
    };
    scan(QStringLiteral("pdf"), tree.path("R"));
    // Removed here so the long chain is gone before the tree's own cleanup.
    QProcess::execute(QStringLiteral("rm"), { QStringLiteral("-rf"), tree.path("R") });

    // Names that are not UTF-8 are listed as their bytes and shown with \xNN.
    EXPECT_EQ(relativeRows(),
        (QStringList { pathFromNative("R/caf\xe9.pdf"), "R/good.pdf", "R/A/also.pdf",
            pathFromNative("R/dir\xff/in.pdf") }));
    // The stored path keeps the raw byte, while the shown text writes it as \xE9.
    EXPECT_EQ(window->inputList().index(0).data().toString(), tree.path("R/caf\\xE9.pdf"));
    const QStringList notices = prompts.notices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(rowsWhenNoticed, std::vector<int> { 4 });
    const QString& notice = notices.front();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("1 folder or file was skipped:")))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral(": File name too long")));
    EXPECT_TRUE(prompts.errors().isEmpty());

    // A scan that leaves nothing out says nothing more.
    tree.make({ "S/plain.pdf" });
    scan(QStringLiteral("pdf"), tree.path("S"));
    EXPECT_EQ(prompts.notices().size(), 1);
}
#endif
