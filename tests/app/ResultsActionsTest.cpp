// What the user does with the results besides saving them: the rows' menu, the header's menu, the
// filter, taking removals back, and what assistive technology is told of each control.
#include "app/ResultsTable.h"
#include "inputs/InputList.h"
#include "tests/support/WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace
{
class ResultsActions : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        makeWindow();
        window->show();
        window->activateWindow();
        // Waits until the window is on screen, so the key and mouse clicks sent later reach a
        // visible view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        results().setHeaders({ "Filename", "Title" });
        for (const auto& [path, title] : { std::pair { "/docs/a.pdf", "Alpha" },
                 { "/docs/b.pdf", "Beta" }, { "/other/c.pdf", "Gamma" } })
            results().appendRow({ path, title }, QString());
        results().tickAll();
    }

    ResultsTable& results() { return window->resultsTable(); }
    // Reads column 0 from the view's model, not from the table. It therefore reflects the filter
    // and any removals in the order shown.
    QStringList paths() const
    {
        QStringList shown;
        const QAbstractItemModel* view = window->ListView2->model();
        for (int row = 0; row < view->rowCount(); ++row)
            shown.append(view->index(row, 0).data().toString());
        return shown;
    }
    // Row numbers count shown rows. The selection is cleared first so that rows selected by an
    // earlier case do not add up.
    void selectShown(const QList<int>& rows)
    {
        QItemSelectionModel* selection = window->ListView2->selectionModel();
        selection->clear();
        for (int row : rows)
            selection->select(window->ListView2->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Matches the action's text exactly. When nothing matches, it records a non-fatal failure that
    // names the text, so the log says which action is missing.
    static QAction* action(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        ADD_FAILURE() << "no action " << text.toStdString();
        return nullptr;
    }
    // Takes a plain int so callers can pass Qt::Key_C and Qt::Key_Delete directly.
    void key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
};
} // namespace

// Each action of the rows' menu works on the selected rows, in the order shown; with none
// selected, none is offered. Ctrl+C and a double-click do what Copy Rows and Open do.
TEST_F(ResultsActions, TheRowsMenuActsOnTheSelectedRows)
{
    QMenu* menu = window->resultsMenu();
    // With no row selected, all five actions start disabled.
    for (const char* text : { "Open", "Show in Folder", "Copy Path", "Copy Rows", "Remove Rows" })
        EXPECT_FALSE(action(menu, text)->isEnabled()) << text;

    // Each case names an action or key, the URLs it should open, the clipboard text it should
    // leave, and the rows that should remain. An empty list of rows left means all three stay.
    const struct
    {
        const char* act;
        QList<QUrl> opened;
        QString clipboard;
        QStringList left;
    } cases[] = {
        { "Open", { QUrl("file:///docs/a.pdf"), QUrl("file:///other/c.pdf") }, {}, {} },
        // The folder as the platform names it ("C:/docs" on Windows).
        { "Show in Folder",
            { QUrl::fromLocalFile(QFileInfo("/docs/a.pdf").absolutePath()),
                QUrl::fromLocalFile(QFileInfo("/other/c.pdf").absolutePath()) },
            {}, {} },
        { "Copy Path", {}, "/docs/a.pdf\n/other/c.pdf", {} },
        { "Copy Rows", {}, "/docs/a.pdf \tAlpha\r\n/other/c.pdf\tGamma\r\n", {} },
        { "Ctrl+C", {}, "/docs/a.pdf \tAlpha\r\n/other/c.pdf\tGamma\r\n", {} },
        { "Remove Rows", {}, {}, { "/docs/b.pdf" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act);
        // The fake desktop is reset before each case so that one case's openings or clipboard text
        // cannot satisfy the next case.
        desktop.opened.clear();
        desktop.clipboard.reset();
        // Selects a.pdf and c.pdf and skips b.pdf, so every expected output shows that only the
        // selection is used.
        selectShown({ 0, 2 });
        if (QString(c.act) == "Ctrl+C")
            key(window->ListView2, Qt::Key_C, Qt::ControlModifier);
        else
            action(window->resultsMenu(), c.act)->trigger();
        EXPECT_EQ(desktop.opened, c.opened);
        EXPECT_EQ(desktop.clipboard.value_or(QString()), c.clipboard);
        const QStringList left = c.left.isEmpty()
            ? QStringList { "/docs/a.pdf", "/docs/b.pdf", "/other/c.pdf" }
            : c.left;
        EXPECT_EQ(paths(), left);
    }

    // Remove Rows was the last case, so undo brings b.pdf back as shown row 1. Single-clicking and
    // then double-clicking its Title cell opens that row's file.
    desktop.opened.clear();
    window->undo();
    const QRect second = window->ListView2->visualRect(window->ListView2->model()->index(1, 1));
    QTest::mouseClick(window->ListView2->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(window->ListView2->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(desktop.opened, QList<QUrl> { QUrl("file:///docs/b.pdf") });
    EXPECT_TRUE(prompts.asked().empty());
}

// The filter keeps the rows with a cell holding its text, letter case aside, and says how many it
// shows; the outputs take the rows shown and say so.
TEST_F(ResultsActions, TheFilterKeepsMatchingRowsAndTheOutputsSaySo)
{
    // MMA matches Gamma with letter case ignored, and /docs/ matches the path cell of two rows.
    // Empty text shows all rows and clears the count label.
    const struct
    {
        const char* typed;
        QStringList shown;
        const char* count;
    } cases[] = {
        { "MMA", { "/other/c.pdf" }, "1 of 3 shown" },
        { "/docs/", { "/docs/a.pdf", "/docs/b.pdf" }, "2 of 3 shown" },
        { "nothing", {}, "0 of 3 shown" },
        { "", { "/docs/a.pdf", "/docs/b.pdf", "/other/c.pdf" }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        window->filterField->setText(c.typed);
        // Waits up to two seconds because the shown rows may change after the text does, not in
        // the same call.
        EXPECT_TRUE(QTest::qWaitFor([&] { return paths() == c.shown; }, 2000))
            << paths().join(' ').toStdString();
        EXPECT_EQ(window->shownCount->text(), c.count);
    }
    // Leaves only the Gamma row shown before the copy and save buttons are tried.
    window->filterField->setText("gamma");
    ASSERT_TRUE(QTest::qWaitFor([&] { return paths().size() == 1; }, 2000));
    window->PushButton2->click();
    EXPECT_EQ(desktop.clipboard.value_or(QString()), "/other/c.pdf\tGamma\r\n");
    EXPECT_TRUE(
        prompts.notices().last().endsWith("Only the rows the filter shows were copied: 1 of 3."));
    const QString saved = temp.filePath("shown.txt");
    // Queues the file name that the save dialog opened by PushButton1 will return.
    dialogs.answer({ saved });
    window->PushButton1->click();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("\r\n"), 3); // header, one row, the closing line
    EXPECT_EQ(prompts.notices().last(), "Only the rows the filter shows were saved: 1 of 3.");
}

// Removing files from the list or rows from the results can be taken back with Ctrl+Z; files added
// since stay.
TEST_F(ResultsActions, RemovalsAreTakenBackWithCtrlZ)
{
    // Each case refills the list with three inputs and removes something. It then adds a new file,
    // presses Ctrl+Z and expects the originals back with the new file still at the end.
    InputList& list = window->inputList();
    const auto selectInput = [&](int row) {
        window->ListView1->selectionModel()->select(
            list.index(row), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    const struct
    {
        const char* what;
        std::function<void()> remove;
        QStringList inputsAfter;
        QStringList resultsAfter;
    } cases[] = {
        { "Clear List", [&] { window->PushButton8->click(); }, {}, {} },
        { "Delete in the list",
            [&] {
                // Row 1 is /in/2.pdf, so Delete leaves 1.pdf and 3.pdf.
                selectInput(1);
                key(window->ListView1, Qt::Key_Delete);
            },
            { "/in/1.pdf", "/in/3.pdf" }, {} },
        { "double-click in the list",
            [&] {
                // A double-click on row 0 removes /in/1.pdf.
                selectInput(0);
                window->ListView1_DblClick();
            },
            { "/in/2.pdf", "/in/3.pdf" }, {} },
        { "Delete in the results",
            [&] {
                // Shown rows 0 and 1 are a.pdf and b.pdf, so only c.pdf stays.
                selectShown({ 0, 1 });
                key(window->ListView2, Qt::Key_Delete);
            },
            {}, { "/other/c.pdf" } },
    };
    const QStringList inputs { "/in/1.pdf", "/in/2.pdf", "/in/3.pdf" };
    const QStringList all = paths();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list.clear();
        list.append(inputs);
        c.remove();
        // Cases without expected results changed the input list, so only the list is checked for
        // them.
        if (c.resultsAfter.isEmpty()) {
            EXPECT_EQ(list.paths(), c.inputsAfter);
        } else {
            EXPECT_EQ(paths(), c.resultsAfter);
        }
        list.append(QStringLiteral("/in/new.pdf"));
        // Ctrl+Z is sent to the window itself, not to a list, so undo works wherever the focus is.
        key(window.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(list.paths(), inputs + QStringList { "/in/new.pdf" });
        EXPECT_EQ(paths(), all);
        // After the one undo, nothing is left to take back.
        EXPECT_TRUE(window->undoText().isEmpty());
    }
    EXPECT_TRUE(prompts.asked().empty());
}

// The header's menu shows and hides the property columns, kept across runs, and fits them.
TEST_F(ResultsActions, TheHeaderMenuShowsHidesAndFitsColumns)
{
    QHeaderView* header = window->ListView2->header();
    QMenu* menu = window->resultsHeaderMenu();
    ASSERT_NE(action(menu, "Choose Properties\u2026"), nullptr);
    // Hiding Title hides section 1. The hidden state survives setHeaders being called again with
    // the same columns.
    action(menu, "Title")->toggle();
    EXPECT_TRUE(header->isSectionHidden(1));
    results().setHeaders({ "Filename", "Title" });
    EXPECT_TRUE(header->isSectionHidden(1));
    action(window->resultsHeaderMenu(), "Title")->toggle();
    EXPECT_FALSE(header->isSectionHidden(1));

    // The first column is shrunk to 10 pixels. Fit Columns must widen it beyond the widest path
    // shown.
    header->resizeSection(0, 10);
    action(window->resultsHeaderMenu(), "Fit Columns")->trigger();
    const QFontMetrics metrics(window->ListView2->font());
    EXPECT_GT(header->sectionSize(0), metrics.horizontalAdvance("/other/c.pdf"));
}

// Every control has a name and a description for assistive technology, each name its own.
TEST_F(ResultsActions, EveryControlIsNamedAndDescribed)
{
    QStringList names;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // Only buttons, item views, check boxes, progress bars, line edits and group boxes count.
        if (!qobject_cast<QPushButton*>(control) && !qobject_cast<QAbstractItemView*>(control)
            && !qobject_cast<QCheckBox*>(control) && !qobject_cast<QProgressBar*>(control)
            && !qobject_cast<QLineEdit*>(control) && !qobject_cast<QGroupBox*>(control))
            continue;
        // Only direct children of the window count, plus Check1, which lies deeper.
        if (control->parentWidget() != window.get() && control != window->Check1)
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        const QString name = accessible->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << control->metaObject()->className();
        EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty()) << name.toStdString();
        // Each accessible name must differ from the names already collected.
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.append(name);
    }
    // Sixteen controls meet these conditions.
    EXPECT_EQ(names.size(), 16);
}
