// The batch mode on odd but legal inputs: nothing is dropped or mixed up without a word. Grouped
// by where it happens: the folder walk, the names, the dump's way, the output.
#include "tests/batch/BatchProcess.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TestPdf.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace
{
// A file that cannot be opened reads as an empty array, so callers cannot tell it from an empty
// file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The row of the results (a line of any layout) that begins with the path.
QString rowOf(const BatchResult& result, const QString& path)
{
    // Standard output is decoded as UTF-8 and cut at each newline; only the first matching row is
    // returned.
    for (QString line : QString::fromUtf8(result.out).split(QLatin1Char('\n'))) {
        // A trailing carriage return is dropped so rows ended by CRLF match the same way.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The path must be followed by a space or a tab, so "x.pdf" does not match a row for
        // "x.pdf.bak"; this covers the text layout and tsv alike.
        if (line.startsWith(path + QLatin1Char(' ')) || line.startsWith(path + QLatin1Char('\t')))
            return line;
    }
    // No such row gives an empty string, which the tests read as "the file was not listed".
    return {};
}

// Common arguments for most runs: batch mode with the title and modification date, to which each
// test appends its options and paths.
const QStringList kDatedRun { QStringLiteral("--batch"), QStringLiteral("--properties"),
    QStringLiteral("Title,Date Modified") };

// The mask can only be read by setting it, so it is set to 0 and at once put back; the value
// returned is the mask the new workbook file is made under.
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
} // namespace

// Each test gets a fresh temporary folder; any tmpfs mounted inside it is listed in mounted so
// TearDown can unmount it before the folder is removed.
class BatchOddInputs : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    // Only folders whose mount succeeded are added, by fullFolder.
    std::vector<QString> mounted;

    void SetUp() override
    {
        // A failed assertion in SetUp ends the test before its body runs.
        ASSERT_TRUE(temp.isValid());
        // Open to other users, for the runs made as one.
        QFile::setPermissions(temp.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                | QFile::ExeOther);
    }

    void TearDown() override
    {
        // Unmounting happens here, ahead of the members' destruction, so the temporary folder's
        // removal does not meet a mounted file system; a failing umount is ignored.
        for (const QString& folder : mounted)
            ::umount(QFile::encodeName(folder).constData());
    }

    // Joins the relative name onto the temporary folder without checking that anything exists
    // there.
    QString path(const QString& relative) const { return temp.filePath(relative); }

    // A PDF with a title, last modified on the given day; its folders made as needed.
    QString writeDated(
        const QString& relative, const char* title, QDate day, const char* password = nullptr)
    {
        // Absolute path inside the test's own temporary folder; the title goes in as the PDF's
        // /Title entry and the password, when given, is passed on to writeTestPdf.
        const QString file = path(relative);
        // The parent folders are made first, so callers can name files several levels deep, as
        // "tree/sub/~notes.txt".
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeTestPdf(file, { { "/Title", title } }, password);
        QFile handle(file);
        // setFileTime works only on an open handle, so the file just written is opened again for
        // the date.
        EXPECT_TRUE(handle.open(QIODevice::ReadWrite));
        // Noon keeps the calendar day unchanged under any time-zone shift of less than twelve
        // hours, so checks on the year in a row hold wherever the run happens.
        EXPECT_TRUE(
            handle.setFileTime(QDateTime(day, QTime(12, 0)), QFileDevice::FileModificationTime));
        return file;
    }

    // A small file system of its own that is full, where one can be mounted (root only).
    QString fullFolder()
    {
        // The mount point is an ordinary folder of the temporary folder until the mount succeeds.
        const QString folder = path(QStringLiteral("full"));
        QDir().mkpath(folder);
        // Mounting needs root; on failure an empty string comes back and callers skip the parts
        // that need a full disk.
        if (::mount(
                "tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k,mode=1777")
            != 0)
            return {};
        // Recorded only after the mount worked, so TearDown never unmounts a folder that was not
        // mounted.
        mounted.push_back(folder);
        QFile filler(folder + QStringLiteral("/filler"));
        // Writes 4096-byte blocks until a write returns 0 or -1, which leaves the 64k file system
        // with no room.
        if (filler.open(QIODevice::WriteOnly))
            while (filler.write(QByteArray(4096, 'x')) > 0) { }
        return folder;
    }
};

// --- The folder walk ---

TEST_F(BatchOddInputs, WalkReportsAFolderItCannotReadEvenTheRoot)
{
    // One readable folder and one that will be closed to everyone, to show the walk goes on past
    // the error.
    writeDated(QStringLiteral("tree/ok/good.pdf"), "Good", QDate(2001, 1, 1));
    writeDated(QStringLiteral("tree/locked/hidden.pdf"), "Hidden", QDate(2001, 1, 1));
    const QString locked = path(QStringLiteral("tree/locked"));
    // Empty permissions: not even the owner may list or enter the folder.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    BatchProcess asUser;
    // Run as an unprivileged user, since root would pass the permission check and see no error.
    asUser.unprivileged = true;

    const BatchResult tree
        = runFolioscope(kDatedRun + QStringList { path(QStringLiteral("tree")) }, asUser);
    // Permissions are given back at once, before the expectations, so a failed check still leaves
    // a tree the fixture can remove.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(tree.exitCode, 1);
    // A folder's error names it with a trailing slash, followed by the system's reason.
    EXPECT_TRUE(tree.err.contains(locked + QStringLiteral("/: folder walk: Permission denied")))
        << tree.err.toStdString();
    // The readable sibling is still walked and listed.
    EXPECT_FALSE(rowOf(tree, path(QStringLiteral("tree/ok/good.pdf"))).isEmpty());

    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // Here the locked folder is the root named on the command line; the error must come exactly
    // once, not both for the argument and again for its walk.
    const BatchResult root = runFolioscope(kDatedRun + QStringList { locked }, asUser);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(root.exitCode, 1);
    EXPECT_EQ(root.err.count(QStringLiteral("folder walk: Permission denied")), 1)
        << root.err.toStdString();
}

#ifdef Q_OS_UNIX
TEST_F(BatchOddInputs, ReadsNamesThatAreNotUtf8HoweverTheyAreNamed)
{
    writeDated(QStringLiteral("tree/good.pdf"), "Good", QDate(2001, 1, 1));
    const QString shownTree = path(QStringLiteral("tree"));
    // Raw bytes of the tree's path, to which bytes that are not UTF-8 are appended.
    const QByteArray tree = QFile::encodeName(shownTree);
    // A name's bytes, and its path as the jsonl shows it.
    const std::pair<QByteArray, QString> cafe { tree + "/caf\xe9.pdf",
        shownTree + QStringLiteral("/caf\\\\xE9.pdf") };
    const std::pair<QByteArray, QString> inside { tree + "/dir\xff/in.pdf",
        shownTree + QStringLiteral("/dir\\\\xFF/in.pdf") };
    // Rename and mkdir go through the C calls because only they take the name as raw bytes.
    ASSERT_EQ(::rename((tree + "/good.pdf").constData(), cafe.first.constData()), 0);
    ASSERT_EQ(::mkdir((tree + "/dir\xff").constData(), 0755), 0);
    // A hard link, so the file inside the 0xFF folder has the same content and title "Good".
    ASSERT_EQ(::link(cafe.first.constData(), inside.first.constData()), 0);
    // The list ends in a NUL, as the -0 option takes NUL-separated names.
    writeBytes(path(QStringLiteral("list")), cafe.first + '\0');

    // Started as from a user's shell, which hands the name's bytes on the command line.
    const struct
    {
        // Shell text appended after the fixed options; $1 is the temporary folder.
        const char* paths;
        // Expected rows in output order: each is the raw name and its shown path.
        QList<std::pair<QByteArray, QString>> read;
    } runs[] = {
        { "\"$1/tree\"", { cafe, inside } },
        { "-0 --files-from \"$1/list\"", { cafe } },
        { "\"$1/tree/$(printf 'caf\\351.pdf')\"", { cafe } },
    };
    BatchProcess shell;
    // sh -c takes the words after the script as $0 and $1, and exec makes the exit code the
    // program's own.
    shell.program = QStringLiteral("/bin/sh");
    for (const auto& [paths, read] : runs) {
        const BatchResult batch
            = runFolioscope({ QStringLiteral("-c"),
                                QStringLiteral("exec \"$0\" --batch --properties "
                                               "Title --format jsonl ")
                                    + QLatin1String(paths),
                                QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/folioscope"), temp.path() },
                shell);
        EXPECT_EQ(batch.exitCode, 0) << paths << batch.err.toStdString();
        const QStringList lines
            = QString::fromUtf8(batch.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line per expected file; for the walk the name in the tree comes before the one in
        // the 0xFF folder.
        ASSERT_EQ(lines.size(), read.size()) << paths << batch.out.toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // path_bytes is the Base64 of the name's exact bytes, so the name can be rebuilt even
            // where the shown path cannot.
            EXPECT_TRUE(lines[i].startsWith(
                QStringLiteral("{\"path\":\"%1\",\"path_bytes\":\"%2\",")
                    .arg(read[i].second, QString::fromLatin1(read[i].first.toBase64()))))
                << paths << lines[i].toStdString();
            EXPECT_TRUE(lines[i].contains(QStringLiteral("\"title\":\"Good\""))) << paths;
        }
    }
    // The text layout shows the bytes that are not text as \xNN.
    const BatchResult text
        = runFolioscope(kDatedRun + QStringList { path(QStringLiteral("tree")) });
    EXPECT_FALSE(rowOf(text, shownTree + QStringLiteral("/caf\\xE9.pdf")).isEmpty())
        << text.out.toStdString();
    // Names that are not text cannot be removed by their decoded paths.
    QProcess::execute(
        QStringLiteral("rm"), { QStringLiteral("-rf"), path(QStringLiteral("tree")) });
}

TEST_F(BatchOddInputs, WalkReportsPathsLongerThanTheSystemAllows)
{
    writeDated(QStringLiteral("tree/good.pdf"), "Good", QDate(2001, 1, 1));
    // Made one level at a time from the level above, as no one path may name the deepest.
    const QByteArray name(250, 'L');
    // Each level is made and entered relative to an open descriptor of the one above, so only one
    // descriptor is ever open.
    int level = ::open(QFile::encodeName(path(QStringLiteral("tree"))).constData(), O_RDONLY);
    ASSERT_GE(level, 0);
    for (int depth = 0; depth < 17; ++depth) {
        ASSERT_EQ(::mkdirat(level, name.constData(), 0755), 0);
        const int next = ::openat(level, name.constData(), O_RDONLY);
        ::close(level);
        ASSERT_GE(next, 0);
        level = next;
    }
    ::close(::openat(level, "deep.pdf", O_CREAT | O_WRONLY, 0644));
    ::close(level);

    const BatchResult batch
        = runFolioscope(kDatedRun + QStringList { path(QStringLiteral("tree")) });
    // The too-long path is an error (exit 1), yet the rest of the tree is still listed.
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_TRUE(batch.err.contains(QStringLiteral(": folder walk: File name too long")))
        << batch.err.left(300).toStdString();
    EXPECT_FALSE(rowOf(batch, path(QStringLiteral("tree/good.pdf"))).isEmpty());
    // The tree cannot be removed by path either.
    QProcess::execute(
        QStringLiteral("rm"), { QStringLiteral("-rf"), path(QStringLiteral("tree")) });
}
#endif

TEST_F(BatchOddInputs, WalkSaysWhatItLeavesOutByItsRulesWithoutFailingTheRun)
{
    writeDated(QStringLiteral("tree/good.pdf"), "Good", QDate(2001, 1, 1));
    writeDated(QStringLiteral("tree/~draft.pdf"), "Draft", QDate(2001, 1, 1));
    // Named .txt though it is a PDF: only the extension decides whether it is reported.
    writeDated(QStringLiteral("tree/sub/~notes.txt"), "Notes", QDate(2001, 1, 1));
    const QString tree = path(QStringLiteral("tree"));
    // A dangling link: nowhere.pdf is never made.
    ASSERT_TRUE(
        QFile::link(tree + QStringLiteral("/nowhere.pdf"), tree + QStringLiteral("/gone.pdf")));
    // A link from sub back to the tree itself, which a walk that followed it blindly would never
    // finish.
    ASSERT_TRUE(QFile::link(tree, tree + QStringLiteral("/sub/up")));
    // Messages in the order the walk meets them: the loop, the dangling link, then the names
    // beginning with "~".
    const QString up = tree + QStringLiteral("/sub/up/: folder walk: already walked as ") + tree
        + QStringLiteral("/\n");
    const QString gone
        = tree + QStringLiteral("/gone.pdf: folder walk: a link that leads nowhere\n");
    const QString draft
        = tree + QStringLiteral("/~draft.pdf: folder walk: the name begins with \"~\"\n");
    const QString notes
        = tree + QStringLiteral("/sub/~notes.txt: folder walk: the name begins with \"~\"\n");
    const struct
    {
        QStringList extensions;
        QString said;
    } cases[] = {
        { { "pdf" }, up + gone + draft },
        // Several extensions are matched after the walk: what none of them takes is not said.
        { { "pdf", "ps" }, up + gone + draft },
        { { "pdf", "txt" }, up + gone + draft + notes },
    };
    for (const auto& [extensions, said] : cases) {
        // Each extension goes in as its own --extension option.
        QStringList arguments = kDatedRun;
        for (const QString& extension : extensions)
            arguments += QStringList { QStringLiteral("--extension"), extension };
        const BatchResult batch = runFolioscope(arguments + QStringList { tree });
        // Files left out by the rules do not fail the run: the exit code stays 0.
        EXPECT_EQ(batch.exitCode, 0) << batch.err.toStdString();
        // beforeSummary cuts stderr so that it can be compared with the expected messages exactly.
        EXPECT_EQ(beforeSummary(batch.err, 1, 0), said);
        EXPECT_FALSE(rowOf(batch, tree + QStringLiteral("/good.pdf")).isEmpty());
    }
}

// --- The names ---

TEST_F(BatchOddInputs, BareNameIsAFileOfTheCurrentFolder)
{
    // The file is named only as "x.pdf" and is found through the process's working folder.
    writeDated(QStringLiteral("here/x.pdf"), "Bare", QDate(2001, 1, 1));
    BatchProcess inFolder;
    inFolder.workingFolder = path(QStringLiteral("here"));
    const BatchResult batch
        = runFolioscope(kDatedRun + QStringList { QStringLiteral("x.pdf") }, inFolder);
    EXPECT_EQ(batch.exitCode, 0) << batch.err.toStdString();
    EXPECT_EQ(beforeSummary(batch.err, 1, 0), "");
    // The row is keyed by the name as given, not by an absolute path.
    EXPECT_TRUE(rowOf(batch, QStringLiteral("x.pdf")).contains(QStringLiteral("2001")));
}

TEST_F(BatchOddInputs, NamesDifferingOnlyInLetterCaseKeepTheirOwnDetails)
{
    // Two files whose names differ only in case; the different dates show which details went to
    // which row.
    writeDated(QStringLiteral("here/A.pdf"), "Upper", QDate(2001, 1, 1));
    writeDated(QStringLiteral("here/a.pdf"), "Lower", QDate(2002, 2, 2));
    const QString upper = path(QStringLiteral("here/A.pdf"));
    const QString lower = path(QStringLiteral("here/a.pdf"));
    const BatchResult batch = runFolioscope(kDatedRun + QStringList { upper, lower });
    EXPECT_EQ(batch.exitCode, 0) << batch.err.toStdString();
    EXPECT_TRUE(rowOf(batch, upper).contains(QStringLiteral("2001")))
        << rowOf(batch, upper).toStdString();
    EXPECT_TRUE(rowOf(batch, lower).contains(QStringLiteral("2002")))
        << rowOf(batch, lower).toStdString();
}

TEST_F(BatchOddInputs, SpacesAroundAFolderNameAreKept)
{
    // " d " with a space on each side and plain "d" are separate folders holding files of the same
    // name.
    writeDated(QStringLiteral("here/ d /x.pdf"), "Spaced", QDate(2003, 3, 3));
    writeDated(QStringLiteral("here/d/x.pdf"), "Plain", QDate(2004, 4, 4));
    BatchProcess inFolder;
    inFolder.workingFolder = path(QStringLiteral("here"));
    const BatchResult batch = runFolioscope(
        kDatedRun + QStringList { QStringLiteral(" d /x.pdf"), QStringLiteral("d/x.pdf") },
        inFolder);
    EXPECT_EQ(batch.exitCode, 0) << batch.err.toStdString();
    // Rows are keyed by the exact names given, spaces included, so neither pair is trimmed into
    // the other.
    EXPECT_TRUE(rowOf(batch, QStringLiteral(" d /x.pdf")).contains(QStringLiteral("2003")));
    EXPECT_TRUE(rowOf(batch, QStringLiteral("d/x.pdf")).contains(QStringLiteral("2004")));
}

// --- The dump's way ---

// The helpers hand each dump back on their pipe: nothing of the run goes through the temporary
// folder, so every file is read, the dates too, and the protected one with its password.
TEST_F(BatchOddInputs, ATemporaryFolderThatCannotBeUsedDoesNotStopOurOwnReading)
{
    // The third file is protected with the password the password file holds.
    const QStringList files { writeDated(QStringLiteral("a.pdf"), "A", QDate(2001, 1, 1)),
        writeDated(QStringLiteral("b.pdf"), "B", QDate(2001, 1, 1)),
        writeDated(QStringLiteral("c.pdf"), "C", QDate(2001, 1, 1), "secret") };
    const QString passwordFile = path(QStringLiteral("password"));
    // The password file ends in a newline.
    writeBytes(passwordFile, "secret\n");
    const QString full = fullFolder();
    // First a folder that does not exist, then a full file system; when none could be mounted the
    // test is skipped after the first case has run.
    for (const QString& unusable : { path(QStringLiteral("missing")), full }) {
        if (unusable.isEmpty())
            GTEST_SKIP() << "no small file system can be mounted here to fill";
        SCOPED_TRACE(unusable.toStdString());
        BatchProcess how;
        // Both TEMP and TMPDIR point at the folder that cannot be used.
        how.environment = [&](QProcessEnvironment& environment) {
            environment.insert(QStringLiteral("TEMP"), unusable);
            environment.insert(QStringLiteral("TMPDIR"), unusable);
        };
        const BatchResult batch = runFolioscope(kDatedRun
                + QStringList { QStringLiteral("--format"), QStringLiteral("tsv"),
                    QStringLiteral("--password-file"), passwordFile }
                + files,
            how);
        EXPECT_EQ(batch.exitCode, 0) << batch.err.toStdString();
        EXPECT_EQ(beforeSummary(batch.err, 3, 0), "");
        for (int i = 0; i < files.size(); ++i) {
            const QStringList cells = rowOf(batch, files.at(i)).split(QLatin1Char('\t'));
            // Four tab-separated cells: the path, the title, the date and an error cell.
            ASSERT_EQ(cells.size(), 4) << batch.out.toStdString(); // the error last
            // The titles are A, B and C in file order, compared with the letter at the same index.
            EXPECT_EQ(cells.at(1), QStringLiteral("ABC").at(i));
            EXPECT_TRUE(cells.at(2).contains(QStringLiteral("2001"))) << cells.at(2).toStdString();
        }
    }
}

// --- The output ---

TEST_F(BatchOddInputs, OutputNamingAFileTheRunReadsIsAUsageError)
{
    const QString input = writeDated(QStringLiteral("tree/a.pdf"), "A", QDate(2001, 1, 1));
    const QString passwordFile = path(QStringLiteral("password"));
    writeBytes(passwordFile, "secret\n");
    const QString link = path(QStringLiteral("link.pdf"));
    // A hard link: the same file under a second name, so a clash must be found by the file itself,
    // not by its spelling.
    ASSERT_EQ(::link(QFile::encodeName(input).constData(), QFile::encodeName(link).constData()), 0);
    // Contents kept to show afterwards that no refused run touched the input.
    const QByteArray before = readAll(input);

    const QString list = path(QStringLiteral("list"));
    writeBytes(list, input.toUtf8() + '\n');
    // Each case points the output at something the run reads: the input itself, the file list, the
    // input through a hard link or a path with "..", and the password file.
    const QList<QStringList> clashes {
        { QStringLiteral("-o"), input, input },
        { QStringLiteral("--files-from"), list, QStringLiteral("--format"), QStringLiteral("jsonl"),
            QStringLiteral("-o"), list },
        { QStringLiteral("--files-from"), list, QStringLiteral("-o"), list },
        { QStringLiteral("-o"), link, path(QStringLiteral("tree")) },
        { QStringLiteral("--xlsx"), path(QStringLiteral("tree/../tree/a.pdf")), input },
        { QStringLiteral("--password-file"), passwordFile, QStringLiteral("-o"), passwordFile,
            input },
    };
    for (const QStringList& arguments : clashes) {
        const BatchResult batch
            = runFolioscope(QStringList { QStringLiteral("--batch") } + arguments);
        // Every clash is a usage error (exit 2), found before any output is written.
        EXPECT_EQ(batch.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(batch.err.contains(QStringLiteral("would overwrite")))
            << batch.err.toStdString();
        EXPECT_TRUE(batch.out.isEmpty());
    }
    // The input, password file and list are still byte for byte what they were.
    EXPECT_EQ(readAll(input), before);
    EXPECT_EQ(readAll(passwordFile), "secret\n");
    EXPECT_EQ(readAll(list), input.toUtf8() + '\n');
}

// -o and --xlsx write what standard output would get, in place of what the file held, unless
// another run is writing it.
TEST_F(BatchOddInputs, OneRunWritesAnOutputAtATime)
{
    const QString input = writeDated(QStringLiteral("a.pdf"), "A", QDate(2001, 1, 1));
    const QString output = path(QStringLiteral("results"));
    // Reference outputs from runs to standard output, for comparing with what the file gets.
    const QByteArray text = runFolioscope(kDatedRun + QStringList { input }).out;
    const QByteArray jsonl
        = runFolioscope(kDatedRun + QStringList { "--format", "jsonl", input }).out;
    const struct
    {
        QStringList options;
        QByteArray written; // when the run has the output to itself; of a workbook, its start
    } cases[] = {
        { { QStringLiteral("-o"), output }, text },
        { { QStringLiteral("--format"), QStringLiteral("jsonl"), QStringLiteral("-o"), output },
            jsonl },
        { { QStringLiteral("--xlsx"), output }, "PK" },
        // Rows added to those of an earlier run.
        { { "--format", "jsonl", "-o", output, "--skip-done", output },
            "another run's rows\n" + jsonl },
    };
    // Each case first meets an output held by another run, then has it alone.
    for (const auto& [options, written] : cases) {
        const std::string what = options.join(QLatin1Char(' ')).toStdString();
        // The output is reset each time, so the appended case starts from the same row.
        writeBytes(output, "another run's rows\n");
        // Another run holds the output: the lock is the file's own.
        const int held = ::open(QFile::encodeName(output).constData(), O_RDONLY);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        const BatchResult refused = runFolioscope(kDatedRun + options + QStringList { input });
        EXPECT_EQ(refused.exitCode, 2) << what;
        // The refusal is this one line on stderr and exit 2, and the held file is left untouched.
        EXPECT_EQ(refused.err,
            QStringLiteral("folioscope: another run is writing ") + output + QLatin1Char('\n'))
            << what;
        EXPECT_EQ(readAll(output), "another run's rows\n") << what;
        ::close(held);

        // With the lock gone the results go to the file and nothing goes to standard output.
        const BatchResult alone = runFolioscope(kDatedRun + options + QStringList { input });
        EXPECT_EQ(alone.exitCode, 0) << what << alone.err.toStdString();
        EXPECT_TRUE(alone.out.isEmpty()) << what;
        const QByteArray result = readAll(output);
        // A workbook is compared by its first two bytes only, the "PK" a zip archive begins with.
        EXPECT_EQ(written == "PK" ? result.left(2) : result, written) << what;
    }
    // Nothing is left beside the output.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral("a.pdf"), QStringLiteral("results") }));
    // A run that writes nothing leaves no file it made to hold its lock.
    QFile::remove(output);
    // An empty list gives a run with no files to read.
    writeBytes(path(QStringLiteral("list")), "");
    const BatchResult empty = runFolioscope(kDatedRun
        + QStringList { QStringLiteral("--format"), QStringLiteral("jsonl"), QStringLiteral("-o"),
            output, QStringLiteral("--files-from"), path(QStringLiteral("list")) });
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(BatchOddInputs, OutputsThatAreLinksOrDevicesStayWhatTheyAre)
{
    const QString input = writeDated(QStringLiteral("a.pdf"), "A", QDate(2001, 1, 1));
    struct stat status
    {
    };
    const QString device = path(QStringLiteral("null"));
    // Making a character device needs root; without it the device part of the loop is skipped.
    const bool haveDevice
        = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    // Each option with the bytes its results begin with.
    for (const auto& [option, start] : { std::pair { QStringLiteral("-o"), QByteArray("Filename") },
             std::pair { QStringLiteral("--xlsx"), QByteArray("PK") } }) {
        // A link stays a link; the file it names gets the results.
        const QString target = path(QStringLiteral("target") + option);
        const QString link = path(QStringLiteral("link") + option);
        writeBytes(target, "old");
        ASSERT_TRUE(QFile::link(target, link));
        const BatchResult linked = runFolioscope(kDatedRun + QStringList { option, link, input });
        EXPECT_EQ(linked.exitCode, 0) << linked.err.toStdString();
        // lstat looks at the link itself instead of what it leads to.
        ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << option.toStdString();
        EXPECT_TRUE(readAll(target).startsWith(start)) << option.toStdString();

        // A device stays a device (a null device of our own: only root may make one).
        if (!haveDevice)
            continue;
        const BatchResult written
            = runFolioscope(kDatedRun + QStringList { option, device, input });
        EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
        ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << option.toStdString();
        // No workbook was made beside the device in its place.
        EXPECT_EQ(QDir(temp.path()).entryList({ QStringLiteral("*.xlsx") }, QDir::Files).size(), 0);
    }
}

TEST_F(BatchOddInputs, StandardOutputNamedAsAFileTakesTheResults)
{
    // Standard output is a pipe here: /dev/stdout leads to it through a link the system follows.
    const QString input = writeDated(QStringLiteral("a.pdf"), "A", QDate(2001, 1, 1));
    for (const auto& [option, start] : { std::pair { QStringLiteral("-o"), QByteArray("Filename") },
             std::pair { QStringLiteral("--xlsx"), QByteArray("PK") } }) {
        // The results must come out on the pipe with exit 0.
        const BatchResult batch = runFolioscope(
            kDatedRun + QStringList { option, QStringLiteral("/dev/stdout"), input });
        EXPECT_EQ(batch.exitCode, 0) << batch.err.toStdString();
        EXPECT_TRUE(batch.out.startsWith(start)) << option.toStdString();
    }
}

TEST_F(BatchOddInputs, WriteFailuresGiveTheirRealCause)
{
    const QString input = writeDated(QStringLiteral("a.pdf"), "A", QDate(2001, 1, 1));
    BatchProcess toFull;
    // The run's standard output goes to /dev/full, where every write fails with no space left.
    toFull.outputFile = QStringLiteral("/dev/full");
    const BatchResult toStdout = runFolioscope(kDatedRun + QStringList { input }, toFull);
    // Exit 4 marks a failure to write the results.
    EXPECT_EQ(toStdout.exitCode, 4);
    EXPECT_TRUE(toStdout.err.contains(QStringLiteral("No space left on device")))
        << toStdout.err.toStdString();

    // A device is no document, whatever the last error was.
    const BatchResult device
        = runFolioscope(kDatedRun + QStringList { QStringLiteral("/dev/urandom") });
    EXPECT_EQ(device.exitCode, 1);
    EXPECT_TRUE(device.err.contains(QStringLiteral("/dev/urandom: metadata dump: ")));
    EXPECT_FALSE(device.err.contains(QStringLiteral("No such file or directory")))
        << device.err.toStdString();

    const QString full = fullFolder();
    // Skipping here also ends the test before the read-only part.
    if (full.isEmpty())
        GTEST_SKIP() << "no small file system can be mounted here";
    for (const QString& option : { QStringLiteral("-o"), QStringLiteral("--xlsx") }) {
        const QString target = full + QStringLiteral("/results");
        const BatchResult batch = runFolioscope(kDatedRun + QStringList { option, target, input });
        EXPECT_EQ(batch.exitCode, 4) << option.toStdString();
        // The message names the target and the system's cause, not the writer library's own error
        // text.
        EXPECT_TRUE(batch.err.contains(target + QStringLiteral(": writing the results: ")));
        EXPECT_TRUE(batch.err.contains(QStringLiteral("No space left on device")))
            << batch.err.toStdString();
        EXPECT_FALSE(batch.err.contains(QStringLiteral("[ERROR]")));
        EXPECT_FALSE(batch.err.contains(QStringLiteral("Unknown error")));
        // A failed save leaves no partial file at the target.
        EXPECT_FALSE(QFileInfo::exists(target));
    }

    // A read-only file system: the save fails and leaves no file that was not there before.
    const SmallFileSystem readOnly(64 << 10, true);
    ASSERT_TRUE(readOnly.mounted());
    const QString target = readOnly.filePath(QStringLiteral("results"));
    for (const QStringList& options :
        { QStringList { "-o", target }, QStringList { "--xlsx", target },
            QStringList { "--format", "jsonl", "-o", target } }) {
        const BatchResult batch = runFolioscope(kDatedRun + options + QStringList { input });
        EXPECT_EQ(batch.exitCode, 4) << options.join(' ').toStdString();
        EXPECT_TRUE(batch.err.contains(target + ": writing the results: Read-only file system"))
            << batch.err.toStdString();
        // Not even a hidden temporary file is left in it.
        EXPECT_EQ(QDir(readOnly.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(BatchOddInputs, WorkbookKeepsTheReplacedFilesPermissionsAndANewOneTheUsualOnes)
{
    const QString input = writeDated(QStringLiteral("a.pdf"), "A", QDate(2001, 1, 1));
    const QString replaced = path(QStringLiteral("old.xlsx"));
    writeBytes(replaced, "an older file");
    // An unusual mode, so its survival cannot come from the defaults.
    ASSERT_EQ(::chmod(QFile::encodeName(replaced).constData(), 0604), 0);
    EXPECT_EQ(runFolioscope(kDatedRun + QStringList { QStringLiteral("--xlsx"), replaced, input })
                  .exitCode,
        0);
    EXPECT_TRUE(readAll(replaced).startsWith("PK"));
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(replaced).constData(), &status), 0);
    // Only the permission bits are compared, without the file type.
    EXPECT_EQ(status.st_mode & 0777, 0604u);

    const QString made = path(QStringLiteral("new.xlsx"));
    EXPECT_EQ(
        runFolioscope(kDatedRun + QStringList { QStringLiteral("--xlsx"), made, input }).exitCode,
        0);
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &status), 0);
    // A new file gets 0666 masked by the umask, for example 0644 under a umask of 022.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~currentUmask());
}
