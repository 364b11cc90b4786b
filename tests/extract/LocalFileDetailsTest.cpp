/*
 * Tests the local provider of folder listings and file details. openFolder lists a folder's
 * entries or throws Failure. detailsOf gives a file's name, size, dates and PDF document texts. It
 * leaves the texts empty for anything that is no readable PDF, yet still gives the file's dates.
 * fileDetailsOf gives nothing at all unless the name reaches a regular file, directly or through a
 * symbolic link. A reader function given to the constructor takes the place of the PDF reading.
 * detailsFromColumns builds the same details from named text columns.
 */
#include "extract/LocalFileDetails.h"
#include "core/Failure.h"
#include "extract/DetailsProtocol.h"

#include "tests/support/TestPdf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

TEST(LocalFileDetails, FolderNamesItsItems)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("b.pdf"), "x");
    writeBytes(dir.filePath(".hidden.pdf"), "x");
    QDir(dir.path()).mkdir("sub");
    LocalFileDetails details;
    // Hidden entries and subfolders are listed as well; the names are sorted before comparing, so
    // the test does not rest on the order they come back in.
    const DetailFolder folder = details.openFolder(dir.path() + "/");
    QStringList items = folder.itemNames;
    items.sort();
    EXPECT_EQ(items, (QStringList { ".hidden.pdf", "b.pdf", "sub" }));
}

TEST(LocalFileDetails, FolderThatCannotBeOpenedFails)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("file"), "x");
    LocalFileDetails details;
    // A missing folder, a path naming a regular file and an empty path each throw rather than
    // giving an empty list.
    EXPECT_THROW(details.openFolder(dir.filePath("gone/")), Failure);
    EXPECT_THROW(details.openFolder(dir.filePath("file")), Failure);
    EXPECT_THROW(details.openFolder(""), Failure);
}

TEST(LocalFileDetails, PdfGivesItsDocumentInformationAndDates)
{
    QTemporaryDir dir;
    writeTestPdf(dir.filePath("a.pdf"),
        { { "/Title", "Jahresbericht \xc3\xbc\xe2\x82\xac" }, { "/Author", "Ann" },
            { "/Subject", "Sales" }, { "/Keywords", "q1, q2" } });
    LocalFileDetails details;
    // Here the folder is passed with its trailing slash, further down without one; the file is
    // reached either way.
    const ItemDetails item = details.detailsOf(dir.path() + "/", "a.pdf");
    EXPECT_EQ(item.document.texts.value("Title"),
        QString::fromUtf8("Jahresbericht \xc3\xbc\xe2\x82\xac"));
    EXPECT_EQ(item.document.texts.value("Author"), "Ann");
    EXPECT_EQ(item.document.texts.value("Subject"), "Sales");
    EXPECT_EQ(item.document.texts.value("Keywords"), "q1, q2");
    const QFileInfo info(dir.filePath("a.pdf"));
    EXPECT_EQ(item.name, "a.pdf");
    EXPECT_EQ(item.size, info.size());
    EXPECT_EQ(item.modified, info.lastModified());
    // The access time is only checked to be set, not to equal any value.
    EXPECT_TRUE(item.accessed.isValid());

    // The fields a reader cut come in their own column, for the run to name the file.
    LocalFileDetails cutting([](const QString&) {
        // The reader returns a Title and, under DetailsProtocol::Cut, the name of the field it
        // shortened; detailsOf passes both through to the document unchanged.
        return DocumentInfo { { { "Title", "Start" }, { DetailsProtocol::Cut, "Title" } }, {} };
    });
    const DocumentInfo cut = cutting.detailsOf(dir.path() + "/", "a.pdf").document;
    EXPECT_EQ(cut.texts.value("Title"), "Start");
    EXPECT_EQ(cut.texts.value(DetailsProtocol::Cut), "Title");
}

TEST(LocalFileDetails, FilesThatAreNoReadablePdfHaveNoDocumentDetails)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("text.pdf"), "Title (not a pdf)");
    writeBytes(dir.filePath("broken.pdf"), "%PDF-1.4\n%garbage without objects\n");
    writeTestPdf(dir.filePath("locked.pdf"), { { "/Title", "Secret" } }, "pw");
    // Neither blocks.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("fifo.pdf")).constData(), 0600), 0);
    // A link to /dev/zero gives an endless stream if opened as a file, so the loop below only ends
    // if it is not read as one.
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.pdf")));
    LocalFileDetails details;
    for (const char* name :
        { "text.pdf", "broken.pdf", "locked.pdf", "missing.pdf", "fifo.pdf", "zero.pdf" }) {
        // missing.pdf does not exist at all, and still gives empty texts instead of throwing.
        const DocumentInfo document = details.detailsOf(dir.path(), name).document;
        EXPECT_EQ(document.texts.value("Title"), "") << name;
        EXPECT_EQ(document.texts.value("Author"), "") << name;
    }
    // A file that is no PDF keeps its file dates even though its document texts are empty.
    EXPECT_TRUE(details.detailsOf(dir.path(), "text.pdf").modified.isValid());
    // Read without a password, the encrypted file gives no Title.
    EXPECT_EQ(readDocumentInfo(dir.filePath("locked.pdf")).texts.value("Title"), "");
}

TEST(LocalFileDetails, FileDetailsAreOnlyARegularFilesDetails)
{
    QTemporaryDir dir;
    writeTestPdf(dir.filePath("a.pdf"), { { "/Title", "Alpha" } });
    ASSERT_TRUE(QFile::link(dir.filePath("a.pdf"), dir.filePath("link.pdf")));
    ASSERT_TRUE(QFile::link(dir.filePath("missing.pdf"), dir.filePath("dangling.pdf")));
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("fifo.pdf")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pdf"));
    LocalFileDetails details;
    // A symbolic link to a regular file counts as that file and gives its Title and dates.
    for (const char* name : { "a.pdf", "link.pdf" }) {
        const std::optional<ItemDetails> item = details.fileDetailsOf(dir.path(), name);
        ASSERT_TRUE(item) << name;
        EXPECT_EQ(item->document.texts.value("Title"), "Alpha") << name;
        EXPECT_TRUE(item->modified.isValid()) << name;
    }
    // A name that is not there, a link whose target is gone, a FIFO and a folder with a PDF name
    // each give no details at all.
    for (const char* name : { "missing.pdf", "dangling.pdf", "fifo.pdf", "folder.pdf" })
        EXPECT_FALSE(details.fileDetailsOf(dir.path(), name)) << name;
}

// A provider of named detail columns: only the exact names are read, the later of two columns of
// one name wins, and its dates are read in the locale's short format.
TEST(FileDetailsFromColumns, TakeExactNamesTheLaterColumnWinning)
{
    const QDateTime modified(QDate(2024, 1, 2), QTime(10, 0));
    const QString shown = QLocale().toString(modified, QLocale::ShortFormat);
    // Worked through: "Title" comes twice, and the later value "second" wins; "date modified"
    // differs in case from "Date Modified" and is skipped; "Others" and "Producer" are not read;
    // the empty Author leaves no entry.
    const QStringList names { "Title", "date modified", "Date Modified", "Others", "Title",
        "Author", "Producer" };
    const ItemDetails item = detailsFromColumns(
        names, { "first", "never", shown, "other", "second", "", "not a detail" });
    EXPECT_EQ(item.document, (DocumentInfo { { { "Title", "second" } }, {} }));
    // Compared in the short format, which is how the column text was written, so only what that
    // format holds is compared.
    EXPECT_EQ(QLocale().toString(item.modified, QLocale::ShortFormat), shown);
    // No created column was given, so the created date stays invalid.
    EXPECT_FALSE(item.created.isValid());
}
