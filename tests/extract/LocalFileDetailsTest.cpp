#include "extract/LocalFileDetails.h"
#include "core/Failure.h"
#include "extract/DetailsProtocol.h"

#include "tests/support/TestPdf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace
{
QString detail(const QStringList& details, const QString& column)
{
    return details.value(int(localDetailColumns().indexOf(column)));
}
} // namespace

TEST(LocalFileDetails, FolderNamesItsColumnsAndItems)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("b.pdf"), "x");
    writeBytes(dir.filePath(".hidden.pdf"), "x");
    QDir(dir.path()).mkdir("sub");
    LocalFileDetails details;
    const DetailFolder folder = details.openFolder(dir.path() + "/");
    ASSERT_EQ(folder.columnNames.size(), FileDetails::kColumns);
    for (const char* name : { "Title", "Author", "Subject", "Keywords", "Date Modified",
             "Date Created", "Date Accessed" })
        EXPECT_EQ(folder.columnNames.count(name), 1) << name;
    EXPECT_EQ(folder.columnNames.last(), "Others");
    QStringList items = folder.itemNames;
    items.sort();
    EXPECT_EQ(items, (QStringList { ".hidden.pdf", "b.pdf", "sub" }));
}

TEST(LocalFileDetails, FolderThatCannotBeOpenedFails)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("file"), "x");
    LocalFileDetails details;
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
    const QStringList texts = details.detailsOf(dir.path() + "/", "a.pdf");
    ASSERT_EQ(texts.size(), FileDetails::kColumns);
    EXPECT_EQ(detail(texts, "Title"), QString::fromUtf8("Jahresbericht \xc3\xbc\xe2\x82\xac"));
    EXPECT_EQ(detail(texts, "Author"), "Ann");
    EXPECT_EQ(detail(texts, "Subject"), "Sales");
    EXPECT_EQ(detail(texts, "Keywords"), "q1, q2");
    const QFileInfo info(dir.filePath("a.pdf"));
    EXPECT_EQ(detail(texts, "Date Modified"),
        QLocale().toString(info.lastModified(), QLocale::ShortFormat));
    EXPECT_FALSE(detail(texts, "Date Accessed").isEmpty());

    // The fields a reader cut come in their own column, for the run to name the file.
    LocalFileDetails cutting([](const QString&) {
        return DocumentInfo { { "Title", "Start" }, { DetailsProtocol::Cut, "Title" } };
    });
    const QStringList cut = cutting.detailsOf(dir.path() + "/", "a.pdf");
    EXPECT_EQ(detail(cut, "Title"), "Start");
    EXPECT_EQ(detail(cut, DetailsProtocol::Cut), "Title");
}

TEST(LocalFileDetails, FilesThatAreNoReadablePdfHaveNoDocumentDetails)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("text.pdf"), "Title (not a pdf)");
    writeBytes(dir.filePath("broken.pdf"), "%PDF-1.4\n%garbage without objects\n");
    writeTestPdf(dir.filePath("locked.pdf"), { { "/Title", "Secret" } }, "pw");
    // Neither blocks.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("fifo.pdf")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.pdf")));
    LocalFileDetails details;
    for (const char* name :
        { "text.pdf", "broken.pdf", "locked.pdf", "missing.pdf", "fifo.pdf", "zero.pdf" }) {
        const QStringList texts = details.detailsOf(dir.path(), name);
        EXPECT_EQ(detail(texts, "Title"), "") << name;
        EXPECT_EQ(detail(texts, "Author"), "") << name;
    }
    EXPECT_FALSE(detail(details.detailsOf(dir.path(), "text.pdf"), "Date Modified").isEmpty());
    EXPECT_EQ(readDocumentInfo(dir.filePath("locked.pdf")).value("Title"), "");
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
    for (const char* name : { "a.pdf", "link.pdf" }) {
        const std::optional<QStringList> texts = details.fileDetailsOf(dir.path(), name);
        ASSERT_TRUE(texts) << name;
        EXPECT_EQ(detail(*texts, "Title"), "Alpha") << name;
        EXPECT_FALSE(detail(*texts, "Date Modified").isEmpty()) << name;
    }
    for (const char* name : { "missing.pdf", "dangling.pdf", "fifo.pdf", "folder.pdf" })
        EXPECT_FALSE(details.fileDetailsOf(dir.path(), name)) << name;
}
