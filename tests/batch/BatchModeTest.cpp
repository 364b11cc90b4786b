// The batch mode end to end: the built program with the built dump program beside it, on
// generated folders, compared with what the window saves for the same files.
#include "tests/batch/BatchProcess.h"
#include "tests/dumptool/TestDocument.h"
#include "tests/output/SheetReader.h"
#include "tests/support/TestPdf.h"
#include "tests/support/WindowFixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <QThread>

#include <csignal>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>

namespace
{
// Runs the batch mode with `input` on its standard input.
BatchResult runWithInput(const QStringList& arguments, const QByteArray& input)
{
    BatchProcess how;
    how.input = input;
    return runFolioscope(arguments, how);
}

const QString kFolioscope = QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/folioscope");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// The lines of a text, without their line ends (LF or CR LF).
QList<QByteArray> lines(const QByteArray& text)
{
    QList<QByteArray> split = text.split('\n');
    if (!split.isEmpty() && split.last().isEmpty())
        split.removeLast();
    for (QByteArray& line : split) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return split;
}

// The jsonl objects of a run, every line checked to be one complete object.
std::vector<QJsonObject> jsonObjects(const QByteArray& text)
{
    std::vector<QJsonObject> objects;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(document.isObject());
        objects.push_back(document.object());
    }
    return objects;
}

// Properties that reading the files does not change (unlike the access time).
const QString kStableProperties
    = QStringLiteral("PDF Version,Title,Author,Subject,Number Of Pages");
} // namespace

class BatchMode : public WindowFixture
{
protected:
    QString tree;

    void SetUp() override
    {
        WindowFixture::SetUp();
        tree = temp.filePath(QStringLiteral("tree"));
        QDir().mkpath(tree + QStringLiteral("/sub/deeper"));
        writeTestPdf(
            tree + QStringLiteral("/a.pdf"), { { "/Title", "Alpha" }, { "/Author", "Ann" } });
        writeTestPdf(tree + QStringLiteral("/sub/b.PDF"),
            { { "/Title", "Tab\there" }, { "/Subject", "two\nlines" } });
        writeTestPdf(
            tree + QStringLiteral("/sub/deeper/odd 'name' \"q\".pdf"), { { "/Title", "Ünïcode" } });
        writeTestPdf(tree + QStringLiteral("/~skipped.pdf"), { { "/Title", "never" } });
        writeTestPdf(
            tree + QStringLiteral("/locked.pdf"), { { "/Title", "Secret title" } }, "secret");
        writeBytes(tree + QStringLiteral("/broken.pdf"), "this is not a document");
        writeBytes(tree + QStringLiteral("/notes.txt"), "not taken");
    }

    // The program in a folder of its own beside another dump program: a script that does what
    // ours does but does not name itself as ours, so every file is dumped by a program of its own.
    BatchProcess withAnotherDumpProgram()
    {
        const QString folder = temp.filePath(QStringLiteral("other"));
        if (!QFileInfo::exists(folder)) {
            EXPECT_TRUE(QDir().mkpath(folder));
            for (const char* name : { "folioscope", "folioscope-details" })
                EXPECT_TRUE(QFile::copy(QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/") + name,
                    folder + QLatin1Char('/') + name));
            writeBytes(folder + QStringLiteral("/pdftk"),
                "#!/bin/sh\n[ \"$1\" = --version ] && { echo another dump program; exit 0; }\n"
                "exec '" FOLIOSCOPE_RUNTIME_DIR "/pdftk' \"$@\"\n");
            EXPECT_TRUE(QFile::setPermissions(folder + QStringLiteral("/pdftk"),
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        BatchProcess how;
        how.program = folder + QStringLiteral("/folioscope");
        return how;
    }
};

TEST_F(BatchMode, WritesWhatTheWindowSavesForTheSameFolder)
{
    // The first run reads every file once, so access times settle before the comparison.
    runFolioscope({ QStringLiteral("--batch"), tree });
    const BatchResult batch = runFolioscope({ QStringLiteral("--batch"), tree });
    EXPECT_EQ(batch.exitCode, 3); // locked.pdf needs a password
    EXPECT_TRUE(batch.err.contains(tree + QStringLiteral("/broken.pdf: metadata dump: ")));
    EXPECT_TRUE(batch.err.contains(tree + QStringLiteral("/locked.pdf: metadata dump: ")));
    EXPECT_FALSE(batch.err.contains(QStringLiteral("a.pdf:")));

    // The same through the window: folder scan, extraction, save.
    QFile::copy(QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/pdftk"),
        programFolder() + QStringLiteral("/pdftk"));
    MainWindow& w = makeWindow();
    prompts.answerText(QStringLiteral("pdf"));
    dialogs.answer({ tree });
    w.PushButton4_Click();
    w.PushButton3_Click();
    w.waitForRun();
    const QString saved = temp.filePath(QStringLiteral("window.txt"));
    dialogs.answer({ saved });
    w.PushButton1_Click();

    EXPECT_EQ(readAll(saved), batch.out);
    // The same with another dump program, run once per file instead of our helpers.
    const BatchResult other
        = runFolioscope({ QStringLiteral("--batch"), tree }, withAnotherDumpProgram());
    EXPECT_EQ(readAll(saved), other.out);
    EXPECT_EQ(beforeSummary(other.err), beforeSummary(batch.err));
    const QString text = QString::fromUtf8(batch.out);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Filename")));
    EXPECT_TRUE(text.contains(QStringLiteral("Alpha")));
    EXPECT_TRUE(text.contains(QStringLiteral("Tab&#9;here")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ünïcode")));
    EXPECT_FALSE(text.contains(QStringLiteral("~skipped")));
    EXPECT_FALSE(text.contains(QStringLiteral("notes.txt")));
    // Header, five files, the closing empty line.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 7);
}

TEST_F(BatchMode, OurHelpersAndAnotherDumpProgramReportTheSameFailuresAtAnyNumberOfJobs)
{
    const QString right = temp.filePath(QStringLiteral("right"));
    writeBytes(right, "secret\n");
    const QString wrong = temp.filePath(QStringLiteral("wrong"));
    writeBytes(wrong, "guess\n");
    const QStringList files { tree + QStringLiteral("/a.pdf"), tree + QStringLiteral("/broken.pdf"),
        tree + QStringLiteral("/locked.pdf"), tree + QStringLiteral("/gone.pdf"),
        tree + QStringLiteral("/sub") };
    const QStringList common { QStringLiteral("--batch"), QStringLiteral("--properties"),
        kStableProperties };
    const std::pair<QStringList, const char*> cases[] = { { {}, "the document needs a password" },
        { { QStringLiteral("--password-file"), wrong }, "the document needs a password" },
        { { QStringLiteral("--password-file"), right }, nullptr } };
    for (const auto& [password, lockedFailure] : cases) {
        const QStringList arguments = common + password + files;
        const BatchResult ours = runFolioscope(arguments);
        // Files that need a password outweigh those that cannot be read at all.
        EXPECT_EQ(ours.exitCode, lockedFailure ? 3 : 1);
        EXPECT_TRUE(ours.err.contains(
            tree + QStringLiteral("/broken.pdf: metadata dump: not a PDF file; ")))
            << ours.err.toStdString();
        EXPECT_TRUE(ours.err.contains(tree + QStringLiteral("/gone.pdf: ")))
            << ours.err.toStdString();
        EXPECT_EQ(ours.err.contains(tree + QStringLiteral("/locked.pdf: metadata dump: ")),
            lockedFailure != nullptr)
            << ours.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(ours.out).contains(QStringLiteral("Secret title")),
            lockedFailure == nullptr);

        const BatchResult other = runFolioscope(arguments, withAnotherDumpProgram());
        EXPECT_EQ(other.exitCode, ours.exitCode);
        EXPECT_EQ(other.out, ours.out);
        EXPECT_EQ(beforeSummary(other.err), beforeSummary(ours.err));
        for (const char* jobs : { "1", "3" }) {
            const QStringList withJobs
                = QStringList { QStringLiteral("--jobs"), QString::fromLatin1(jobs) } + arguments;
            for (const BatchResult& run :
                { runFolioscope(withJobs), runFolioscope(withJobs, withAnotherDumpProgram()) }) {
                EXPECT_EQ(run.exitCode, ours.exitCode) << jobs;
                EXPECT_EQ(run.out, ours.out) << jobs;
                EXPECT_EQ(beforeSummary(run.err), beforeSummary(ours.err)) << jobs;
            }
        }
    }
}

// The properties read from the document, over generated documents, as jsonl carries them: from
// our helpers, and with another dump program from the details helper's own request. A protected
// document gives every property with its password, whatever its encryption: Subject and Keywords
// too, which only the document details give, and its own dates.
TEST_F(BatchMode, DocumentPropertiesAreReadFromEachDocument)
{
    using Values = std::map<QString, const char*>; // nullptr for null
    // What a plain document of one Letter page gives; each case names what its document changes.
    const Values plain { { "subject", nullptr }, { "keywords", nullptr },
        { "document_created", nullptr }, { "document_modified", nullptr },
        { "encryption", nullptr }, { "page_size", "216 x 279 mm (Letter)" }, { "pdfa", nullptr },
        { "pdfua", nullptr }, { "pdfx", nullptr }, { "tagged", "no" }, { "linearized", "no" },
        { "signed", "no" }, { "forms", "no" }, { "attachments", "no" }, { "javascript", "no" } };
    // Locked: only the trailer can be read.
    const auto locked = [](const char* encryption) {
        return Values { { "encryption", encryption }, { "page_size", nullptr },
            { "tagged", nullptr }, { "linearized", nullptr }, { "signed", nullptr },
            { "forms", nullptr }, { "attachments", nullptr }, { "javascript", nullptr } };
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        Values values;
    };
    const auto document = [](auto&& change) {
        TestDocument made;
        change(made);
        return made.bytes();
    };
    const auto withXmp = [](const char* properties) {
        return std::string("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                           "<rdf:Description rdf:about=\"\" "
                           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                           "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" "
                           "xmlns:pdfuaid=\"http://www.aiim.org/pdfua/ns/id/\" "
                           "xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\" "
                           "xmlns:pdfx=\"http://ns.adobe.com/pdfx/1.3/\" ")
            + properties + "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    };
    const auto encrypted = [&](TestDocument::Encryption method, const char* user) {
        return document([&](TestDocument& d) {
            d.encryption = method;
            d.userPassword = user;
        });
    };
    const auto withPassword = [&](TestDocument::Encryption method) {
        return document([&](TestDocument& d) {
            d.info = { { "Subject", "Subject" }, { "Keywords", "Keywords" },
                { "CreationDate", "D:20190316161428+01'00'" } };
            d.encryption = method;
            d.userPassword = "folio";
        });
    };
    const auto opened = [](const char* encryption) {
        return Values { { "encryption", encryption }, { "subject", "Subject" },
            { "keywords", "Keywords" }, { "document_created", "2019-03-16T16:14:28+01:00" } };
    };
    const auto pages = [&](std::vector<TestDocument::Page> shapes) {
        return document([&](TestDocument& d) { d.pageShapes = shapes; });
    };
    const auto catalog = [&](const char* entries, bool linearized = false) {
        return document([&](TestDocument& d) {
            d.catalogEntries = entries;
            d.linearized = linearized;
        });
    };
    const double a4[] = { 595.28, 841.89 };
    const Case cases[] = {
        { "plain", catalog(""), {} },
        { "info dates", document([](TestDocument& d) {
             d.info = { { "CreationDate", "D:20240315093000+01'00'" },
                 { "ModDate", "D:20240402161245Z" } };
         }),
            { { "document_created", "2024-03-15T09:30:00+01:00" },
                { "document_modified", "2024-04-02T16:12:45Z" } } },
        // XMP dates where the dictionary has none, or none that reads as a date.
        { "xmp dates", document([&](TestDocument& d) {
             d.info = { { "ModDate", "yesterday" } };
             d.xmp = withXmp("xmp:CreateDate=\"2023-05-06T07:08:09-04:00\">"
                             "<xmp:ModifyDate>2023-05-07</xmp:ModifyDate></rdf:Description>");
         }),
            { { "document_created", "2023-05-06T07:08:09-04:00" },
                { "document_modified", "2023-05-07T00:00:00" } } },
        { "info date before xmp", document([&](TestDocument& d) {
             d.info = { { "CreationDate", "D:20200101" } };
             d.xmp = withXmp("xmp:CreateDate=\"2023-05-06T07:08:09Z\"></rdf:Description>");
         }),
            { { "document_created", "2020-01-01T00:00:00" } } },
        { "rc4 40", encrypted(TestDocument::Encryption::Rc4Bits40, ""),
            { { "encryption", "RC4 40-bit; owner password only" } } },
        { "rc4 128", encrypted(TestDocument::Encryption::Rc4, ""),
            { { "encryption", "RC4 128-bit; owner password only" } } },
        { "aes 128", encrypted(TestDocument::Encryption::Aes128, ""),
            { { "encryption", "AES-128; owner password only" } } },
        { "aes 256", encrypted(TestDocument::Encryption::Aes256, ""),
            { { "encryption", "AES-256; owner password only" } } },
        { "aes 256 user", encrypted(TestDocument::Encryption::Aes256, "user"),
            locked("AES-256; user password") },
        { "rc4 40 opened", withPassword(TestDocument::Encryption::Rc4Bits40),
            opened("RC4 40-bit; user password") },
        { "rc4 128 opened", withPassword(TestDocument::Encryption::Rc4),
            opened("RC4 128-bit; user password") },
        { "aes 128 opened", withPassword(TestDocument::Encryption::Aes128),
            opened("AES-128; user password") },
        { "aes 256 opened", withPassword(TestDocument::Encryption::Aes256),
            opened("AES-256; user password") },
        { "certificate",
            rawPdf({ { 1, "<< /Type /Catalog /Pages 2 0 R >>" },
                       { 2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>" },
                       { 3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>" },
                       { 4,
                           "<< /Filter /Adobe.PubSec /SubFilter /adbe.pkcs7.s5 /V 4 /R 4 "
                           "/Recipients [<3082>] >>" } },
                "/Encrypt 4 0 R /ID [<00112233445566778899aabbccddeeff> "
                "<00112233445566778899aabbccddeeff>]"),
            locked("certificate") },
        { "a4", pages({ { a4[0], a4[1] } }), { { "page_size", "210 x 297 mm (A4)" } } },
        // Turned, cropped, or with pages of other sizes after the first.
        { "a4 turned", pages({ { a4[0], a4[1], {}, 90 } }),
            { { "page_size", "297 x 210 mm (A4)" } } },
        { "cropped", pages({ { a4[0], a4[1], { 10, 10, 293.46, 293.46 } } }),
            { { "page_size", "100 x 100 mm" } } },
        // A crop box reaching past the media box shows only the media box.
        { "cropped beyond", pages({ { 460, 345, { 0, 0, 460.8, 345.6 } } }),
            { { "page_size", "162 x 122 mm" } } },
        { "mixed", pages({ { a4[0], a4[1] }, { a4[0], a4[1] }, { 612, 792 } }),
            { { "page_size", "210 x 297 mm (A4)" } } },
        { "within two millimetres", pages({ { 600, 845 }, { 601, 846 } }),
            { { "page_size", "212 x 298 mm (A4)" } } },
        // Box and rotation inherited from the page tree.
        { "inherited",
            rawPdf({ { 1, "<< /Type /Catalog /Pages 2 0 R >>" },
                { 2,
                    "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 419.53 595.28] "
                    "/Rotate 270 >>" },
                { 3, "<< /Type /Page /Parent 2 0 R >>" } }),
            { { "page_size", "210 x 148 mm (A5)" } } },
        // Claims, as attributes or elements; the XMP's PDF/X version before the dictionary's.
        { "claims", document([&](TestDocument& d) {
             d.info = { { "GTS_PDFXVersion", "PDF/X-1:2001" } };
             d.xmp = withXmp("pdfaid:part=\"2\" pdfaid:conformance=\"B\">"
                             "<pdfuaid:part> 1 </pdfuaid:part>"
                             "<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>"
                             "</rdf:Description>");
         }),
            { { "pdfa", "PDF/A-2b" }, { "pdfua", "PDF/UA-1" }, { "pdfx", "PDF/X-4" } } },
        { "older claims", document([&](TestDocument& d) {
             d.xmp = withXmp("pdfaid:part=\"4\" pdfx:GTS_PDFXVersion=\"PDF/X-3:2002\">"
                             "</rdf:Description>");
         }),
            { { "pdfa", "PDF/A-4" }, { "pdfx", "PDF/X-3:2002" } } },
        { "claim in the dictionary", document([&](TestDocument& d) {
             d.info = { { "GTS_PDFXVersion", "PDF/X-1a:2001" } };
         }),
            { { "pdfx", "PDF/X-1a:2001" } } },
        // The yes-or-no properties, each from what the catalog holds.
        { "tagged", catalog("/MarkInfo << /Marked true >>"), { { "tagged", "yes" } } },
        { "not marked", catalog("/MarkInfo << /Marked false >>"), {} },
        { "linearized", catalog("", true), { { "linearized", "yes" } } },
        { "signed form",
            catalog("/AcroForm << /Fields [<< /FT /Sig /T (s) /V << >> >>] /SigFlags 3 >>"),
            { { "signed", "yes" }, { "forms", "yes" } } },
        { "empty form", catalog("/AcroForm << /Fields [] >>"), {} },
        { "attachment",
            catalog("/Names << /EmbeddedFiles << /Names [(a.txt) << /Type /Filespec /F (a.txt) >>] "
                    ">> >>"),
            { { "attachments", "yes" } } },
        { "script on opening", catalog("/OpenAction << /S /JavaScript /JS (app.alert(1)) >>"),
            { { "javascript", "yes" } } },
        { "document scripts",
            catalog("/Names << /JavaScript << /Names [(a) << /S /JavaScript /JS (1) >>] >> >>"),
            { { "javascript", "yes" } } },
    };
    const QString folder = temp.filePath(QStringLiteral("documents"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Case& c : cases)
        writeBytes((folder + QLatin1Char('/') + c.name + ".pdf").toStdString(), c.bytes);
    // Each file is tried with each password in turn, its own first.
    const QString passwordFile = temp.filePath(QStringLiteral("password"));
    writeBytes(passwordFile, "wrong\n" + folder.toUtf8() + "/rc4 40 opened.pdf\tfolio\nfolio\n");
    const QStringList arguments { QStringLiteral("--batch"), QStringLiteral("--format"),
        QStringLiteral("jsonl"), QStringLiteral("--password-file"), passwordFile,
        QStringLiteral("--properties"),
        QStringLiteral("Subject,Keywords,Document Created,Document Modified,File "
                       "Size,Encryption,Page Size,PDF/A,"
                       "PDF/UA,PDF/X,Tagged,Linearized,Signed,Forms,Attachments,JavaScript"),
        folder };
    const BatchResult ours = runFolioscope(arguments);
    EXPECT_EQ(ours.exitCode, 3) << ours.err.toStdString(); // the locked document
    std::map<QString, QJsonObject> rows;
    for (const QJsonObject& row : jsonObjects(ours.out))
        rows[QFileInfo(row.value("path").toString()).completeBaseName()] = row;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject row = rows[QString::fromLatin1(c.name)];
        for (const auto& [key, plainValue] : plain) {
            const auto changed = c.values.find(key);
            const char* expected = changed == c.values.end() ? plainValue : changed->second;
            const QJsonValue value = row.value(key);
            // yes/no are booleans.
            const QString text
                = value.isBool() ? QString(value.toBool() ? "yes" : "no") : value.toString();
            if (expected)
                EXPECT_EQ(text, QString::fromUtf8(expected)) << key.toStdString();
            else
                EXPECT_TRUE(value.isNull())
                    << key.toStdString() << " " << value.toString().toStdString();
        }
        EXPECT_EQ(row.value("file_size").toInteger(-1), qint64(c.bytes.size()));
    }

    const BatchResult other = runFolioscope(arguments, withAnotherDumpProgram());
    EXPECT_EQ(other.out, ours.out);
}

// A run that is stopped goes on where it stopped: the rows it finished, those of files that could
// not be read too, are kept and their files left out, and the row it was cut off in is read again.
// Its exit status and summary speak for the whole job, the rows already done included.
TEST_F(BatchMode, ARunGoesOnWhereAnEarlierOneStopped)
{
    const QString output = temp.filePath(QStringLiteral("run.jsonl"));
    const QStringList resume { "--batch", "--format", "jsonl", "--properties", "Title", "-o",
        output, "--skip-done", output, "--extension", "*", tree };
    // The first run of a script that resumes: there are no rows yet.
    const BatchResult first = runFolioscope(resume);
    EXPECT_EQ(first.exitCode, 3) << first.err.toStdString();
    const QList<QByteArray> rows = lines(readAll(output));
    ASSERT_EQ(rows.size(), 6);
    // Stopped in the fifth row, after those of three files that could not be read.
    writeBytes(output, rows.mid(0, 4).join('\n') + '\n' + rows.at(4).left(20));
    const BatchResult resumed = runFolioscope(resume);
    EXPECT_EQ(resumed.exitCode, 3) << resumed.err.toStdString();
    EXPECT_FALSE(beforeSummary(resumed.err, 2, 0).contains(QStringLiteral(": metadata dump: ")));
    EXPECT_TRUE(resumed.err.contains(QStringLiteral(", 4 already done (3 of them not read), ")))
        << resumed.err.toStdString();
    EXPECT_EQ(lines(readAll(output)), rows);
    const BatchResult done = runFolioscope(resume);
    EXPECT_EQ(done.exitCode, 3) << done.err.toStdString();
    EXPECT_FALSE(beforeSummary(done.err, 0, 0).contains(QStringLiteral(": metadata dump: ")));
    EXPECT_EQ(lines(readAll(output)), rows);

    // Rows of other properties would not agree with these: refused before any file is read.
    const BatchResult other
        = runFolioscope(QStringList(resume).replaceInStrings("Title", "Author"));
    EXPECT_EQ(other.exitCode, 2);
    EXPECT_TRUE(other.err.contains("its rows hold other properties (title) than this run's "
                                   "(author); give the same --properties"))
        << other.err.toStdString();
    EXPECT_EQ(lines(readAll(output)), rows);
}

// Rows that say the file's size and modification time are the file's only while it has them: a
// file replaced since is read again, and its new row is the last.
TEST_F(BatchMode, AResumeReadsAReplacedFileAgain)
{
    const QString output = temp.filePath(QStringLiteral("run.jsonl"));
    const QString summary = temp.filePath(QStringLiteral("summary.json"));
    const QStringList resume { "--batch", "--format", "jsonl", "--properties",
        "Title,File Size,Date Modified", "-o", output, "--skip-done", output, "--summary", summary,
        tree + "/a.pdf", tree + "/sub/b.PDF" };
    ASSERT_EQ(runFolioscope(resume).exitCode, 0);
    const struct
    {
        const char* what;
        std::function<void()> change;
        qsizetype rows;
        int alreadyDone;
    } cases[] = {
        { "unchanged", [] {}, 2, 2 },
        { "other content",
            [&] {
                writeTestPdf(tree + "/a.pdf", { { "/Title", "Changed title" } });
            },
            3, 1 },
        { "only touched",
            [&] {
                QFile file(tree + "/sub/b.PDF");
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                file.setFileTime(
                    QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
            },
            4, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const BatchResult again = runFolioscope(resume);
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_EQ(lines(readAll(output)).size(), c.rows);
        const QJsonObject figures = QJsonDocument::fromJson(readAll(summary)).object();
        EXPECT_EQ(figures.value("files").toInt(), 2);
        EXPECT_EQ(figures.value("already_done").toInt(), c.alreadyDone);
        EXPECT_EQ(figures.value("read").toInt(), 2);
        EXPECT_EQ(figures.value("exit_status").toInt(), 0);
    }
    EXPECT_EQ(jsonObjects(readAll(output)).at(2).value("title").toString(), "Changed title");
}

// What the run cannot start on ends it with status 2 before it writes anything, the cause named.
TEST_F(BatchMode, UsageErrorsHelpAndVersion)
{
    const QStringList cases[] = {
        { "--properties", "Titel" },
        { "--password-file", temp.filePath(QStringLiteral("none")) },
        { "--files-from", temp.filePath(QStringLiteral("no list")) },
        { "--format", "jsonl", "--skip-done", tree },
    };
    for (const QStringList& options : cases) {
        const BatchResult refused
            = runFolioscope(QStringList { "--batch" } + options + QStringList { tree });
        EXPECT_EQ(refused.exitCode, 2) << options.join(' ').toStdString();
        EXPECT_TRUE(refused.err.contains(options.last())) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty());
    }

    const BatchResult help = runFolioscope({ QStringLiteral("--help") });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: folioscope"));
    const BatchResult version = runFolioscope({ QStringLiteral("--version") });
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("folioscope "));
}

TEST_F(BatchMode, ExitStatusAndErrorStreamSayAsMuchAsAsked)
{
    const QString sub = tree + QStringLiteral("/sub");
    const auto failed = [&](const char* name) {
        return QRegularExpression::escape(tree + QLatin1String(name))
            + QStringLiteral(": metadata dump: [^\n]+\n");
    };
    const auto summary = [](int files, int failures) {
        return QStringLiteral("%1 files, %2 could not be read, \\d+\\.\\d s\n")
            .arg(files)
            .arg(failures);
    };
    const QString tilde = QRegularExpression::escape(
        tree + QStringLiteral("/~skipped.pdf: folder walk: the name begins with \"~\"\n"));
    const struct
    {
        QStringList arguments;
        int exitCode;
        QString err; // a pattern for all of it
    } cases[] = {
        { { sub }, 0, summary(2, 0) },
        // Not a terminal: the first line once the first file is done, then every few seconds.
        { { "--progress", sub }, 0,
            // No rate from less than a second of work.
            "1/2 files\n(2/2 files\n)?" + summary(2, 0) },
        { { "-q", sub }, 0, "" },
        // Files that need a password outweigh those that cannot be read at all.
        { { "--properties", "Title", tree }, 3,
            tilde + failed("/broken.pdf") + failed("/locked.pdf") + summary(5, 2) },
        { { "-q", "--properties", "Title", tree }, 3,
            failed("/broken.pdf") + failed("/locked.pdf") },
        // A run that finds nothing to read says so, once.
        { { "--extension", "ps", "--extension", "eps", sub }, 0,
            QRegularExpression::escape(
                "folioscope: no file to read (folders are searched for *.ps, *.eps)\n") },
    };
    for (const auto& [arguments, exitCode, err] : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const BatchResult batch
            = runFolioscope(QStringList { QStringLiteral("--batch") } + arguments);
        EXPECT_EQ(batch.exitCode, exitCode);
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(err))
                        .match(batch.err)
                        .hasMatch())
            << batch.err.toStdString();
    }
}

TEST_F(BatchMode, AccessTimesAreTheOnesFromBeforeTheRunReadTheFiles)
{
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
    const QString folder = temp.filePath(QStringLiteral("old"));
    QDir().mkpath(folder);
    for (int i = 0; i < 4; ++i) {
        const QString path = folder + QStringLiteral("/%1.pdf").arg(i);
        writeTestPdf(path, { { "/Title", "Old" } });
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileAccessTime));
    }
    const BatchResult batch = runFolioscope({ QStringLiteral("--batch"),
        QStringLiteral("--properties"), QStringLiteral("Date Accessed"), folder });
    EXPECT_EQ(batch.exitCode, 0) << batch.err.toStdString();
    const QStringList lines = QString::fromUtf8(batch.out).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7); // header, four rows, the closing empty line, the rest
    for (int row = 1; row <= 4; ++row)
        EXPECT_TRUE(lines.at(row).contains(QStringLiteral("2020"))) << lines.at(row).toStdString();
}

// Files that hang, crash or hold up the programs of a run: a copy of the program in a folder of
// its own, with the dump program's stand-in (or the real one) and the real file details helper
// beside it, and a temporary folder of its own.
class BatchLimits : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    QString program = temp.filePath(QStringLiteral("program"));
    QString scratch = temp.filePath(QStringLiteral("tmp"));
    QString docs = temp.filePath(QStringLiteral("docs"));

    void SetUp() override
    {
        for (const QString& folder : { program, scratch, docs })
            ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* name : { "folioscope", "folioscope-details" })
            ASSERT_TRUE(QFile::copy(QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/") + name,
                program + QLatin1Char('/') + name));
    }
    void useDumpProgram(const QString& path)
    {
        ASSERT_TRUE(QFile::copy(path, program + QStringLiteral("/pdftk")));
    }
    QString document(const char* name, const char* behaviour = nullptr, const QByteArray& text = "")
    {
        const QString path = docs + QLatin1Char('/') + name;
        writeTestPdf(path, { { "/Title", std::string("Title of ") + name } });
        writeBytes(path + ".dump", "NumberOfPages: 3\n");
        if (behaviour)
            writeBytes(path + QLatin1Char('.') + behaviour, text);
        return path;
    }
    void start(QProcess& process, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), scratch);
        environment.insert(QStringLiteral("TEMP"), scratch);
        process.setProcessEnvironment(environment);
        process.start(program + QStringLiteral("/folioscope"),
            QStringList { QStringLiteral("--batch") } + arguments);
        process.closeWriteChannel();
    }
    BatchResult run(const QStringList& arguments)
    {
        BatchProcess how;
        how.program = program + QStringLiteral("/folioscope");
        how.environment = [this](QProcessEnvironment& environment) {
            environment.insert(QStringLiteral("TMPDIR"), scratch);
            environment.insert(QStringLiteral("TEMP"), scratch);
        };
        return runFolioscope(QStringList { QStringLiteral("--batch") } + arguments, how);
    }
    // The processes, not yet ended, started from the program's folder.
    QStringList leftRunning() const
    {
        QStringList found;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
            if (!exe.startsWith(program + QLatin1Char('/')))
                continue;
            const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
            const qsizetype close = stat.lastIndexOf(')');
            if (close > 0 && stat.size() > close + 2 && stat.at(close + 2) != 'Z')
                found.append(pid + QLatin1Char(' ') + exe);
        }
        return found;
    }
    // Killed programs take a moment to go.
    QStringList leftRunningAfterAWhile() const
    {
        QElapsedTimer clock;
        clock.start();
        while (!leftRunning().isEmpty() && clock.elapsed() < 5000)
            QThread::msleep(20);
        return leftRunning();
    }
    QStringList leftInScratch() const
    {
        return QDir(scratch).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(BatchLimits, HangingAndCrashingDumpProgramsCostOnlyTheirOwnFiles)
{
    useDumpProgram(QStringLiteral(TOOL_DOUBLE));
    const QString a = document("a.pdf");
    const QString hangs = document("b.pdf", "sleep");
    writeBytes(hangs + QStringLiteral(".spawn"), "");
    const QString crashes = document("c.pdf", "signal", "11");
    const QString d = document("d.pdf");
    QElapsedTimer clock;
    clock.start();
    const BatchResult batch
        = run({ QStringLiteral("--timeout"), QStringLiteral("1"), QStringLiteral("--properties"),
            QStringLiteral("Title,Number Of Pages"), a, hangs, crashes, d });
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_EQ(beforeSummary(batch.err, 4, 2),
        hangs + QStringLiteral(": metadata dump: the metadata program was stopped after 1 s\n")
            + crashes
            + QStringLiteral(": metadata dump: the metadata program ended by signal 11\n"));
    const QStringList lines = QString::fromUtf8(batch.out).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7); // header, four rows, the closing empty line, the rest
    for (int row = 1; row <= 4; ++row)
        EXPECT_TRUE(lines.at(row).contains(QStringLiteral("Title of "))) << row;
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("\t3")));
    EXPECT_FALSE(lines.at(2).contains(QStringLiteral("\t3")));
    EXPECT_TRUE(lines.at(4).contains(QStringLiteral("\t3")));
    EXPECT_EQ(leftRunningAfterAWhile(), QStringList());
    EXPECT_EQ(leftInScratch(), QStringList());
}

TEST_F(BatchLimits, FilesThatHangOrCrashTheDetailsHelperCostOnlyTheirOwnDetails)
{
    useDumpProgram(QStringLiteral(TOOL_DOUBLE));
    QFile::remove(program + QStringLiteral("/folioscope-details"));
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(DETAILS_HELPER_DOUBLE), program + QStringLiteral("/folioscope-details")));
    QStringList files;
    for (const auto& [name, firstLine] : { std::pair { "a.pdf", "Alpha" }, { "b.pdf", "sleep" },
             { "c.pdf", "signal 11" }, { "d.pdf", "Delta" }, { "e.pdf", "Echo" } }) {
        files.append(docs + QLatin1Char('/') + name);
        writeBytes(files.last(), QByteArray(firstLine) + "\n");
        writeBytes(files.last() + QStringLiteral(".dump"), "NumberOfPages: 3\n");
    }
    const BatchResult batch
        = run(QStringList { QStringLiteral("--timeout"), QStringLiteral("1"),
                  QStringLiteral("--properties"), QStringLiteral("Title,Number Of Pages") }
            + files);
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_EQ(beforeSummary(batch.err, 5, 2),
        files.at(1)
            + QStringLiteral(": file details: the file details program was stopped after 1 s\n")
            + files.at(2)
            + QStringLiteral(": file details: the file details program ended by signal 11\n"));
    const QStringList lines = QString::fromUtf8(batch.out).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 8);
    for (int row = 1; row <= 5; ++row)
        EXPECT_TRUE(lines.at(row).contains(QStringLiteral("\t3"))) << row;
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("Alpha")));
    EXPECT_TRUE(lines.at(4).contains(QStringLiteral("Delta")));
    EXPECT_TRUE(lines.at(5).contains(QStringLiteral("Echo")));
    EXPECT_EQ(leftRunningAfterAWhile(), QStringList());
    EXPECT_EQ(leftInScratch(), QStringList());
}

TEST_F(BatchLimits, RowsThatCanGoNowhereEndTheRun)
{
    useDumpProgram(QStringLiteral(TOOL_DOUBLE));
    QStringList files;
    for (int i = 0; i < 20; ++i)
        files.append(document(
            QStringLiteral("f%1.pdf").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData()));
    BatchProcess toFull;
    toFull.program = program + QStringLiteral("/folioscope");
    toFull.outputFile = QStringLiteral("/dev/full");
    const BatchResult batch
        = runFolioscope(QStringList { QStringLiteral("--batch"), QStringLiteral("--format"),
                            QStringLiteral("jsonl"), QStringLiteral("--jobs"), QStringLiteral("1") }
                + files,
            toFull);
    EXPECT_EQ(batch.exitCode, 4);
    EXPECT_EQ(beforeSummary(batch.err, 0, 0),
        QStringLiteral("folioscope: writing the results: standard output: No space left on "
                       "device\n"));
    // The first file was read, and at most the one read ahead of it; not the other eighteen.
    const int calls = int(readAll(program + QStringLiteral("/calls.log")).count("--\n"));
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 2);
    EXPECT_EQ(leftRunningAfterAWhile(), QStringList());

    // A reader that went away (`| head -1`) ends the run without a word.
    BatchProcess readerGone;
    readerGone.program = QStringLiteral("/bin/bash");
    const BatchResult closed
        = runFolioscope(QStringList { QStringLiteral("-c"),
                            QStringLiteral("exec > >(:); sleep 0.3; exec \"$0\" \"$@\""),
                            program + QStringLiteral("/folioscope"), QStringLiteral("--batch") }
                + files,
            readerGone);
    EXPECT_EQ(closed.exitCode, 4);
    EXPECT_EQ(closed.err, QString());
}

TEST_F(BatchLimits, AFifoCannotHoldUpTheRun)
{
    useDumpProgram(QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/pdftk"));
    const QString a = document("a.pdf");
    const QString fifo = docs + QStringLiteral("/fifo.pdf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString b = document("b.pdf");
    QElapsedTimer clock;
    clock.start();
    const BatchResult batch = run({ QStringLiteral("--timeout"), QStringLiteral("1"),
        QStringLiteral("--properties"), QStringLiteral("Title"), a, fifo, b });
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(batch.exitCode, 1);
    // One line, for the FIFO.
    EXPECT_TRUE(batch.err.startsWith(fifo + QStringLiteral(": "))) << batch.err.toStdString();
    EXPECT_EQ(beforeSummary(batch.err, 3, 1).count(QLatin1Char('\n')), 1)
        << batch.err.toStdString();
    const QString text = QString::fromUtf8(batch.out);
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 5);
    EXPECT_TRUE(text.contains(QStringLiteral("Title of a.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Title of b.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("fifo.pdf")));
    EXPECT_EQ(leftRunningAfterAWhile(), QStringList());
    EXPECT_EQ(leftInScratch(), QStringList());
}

// Another dump program writes into a private folder made in the temporary folder. Without one,
// the run says so once, and each file's row keeps the reason.
TEST_F(BatchLimits, ATemporaryFolderThatCannotBeUsedIsSaidOnce)
{
    useDumpProgram(QStringLiteral(TOOL_DOUBLE));
    const QStringList files { document("a.pdf"), document("b.pdf"), document("c.pdf") };
    const QString missing = temp.filePath(QStringLiteral("missing"));
    BatchProcess noTemp;
    noTemp.program = program + QStringLiteral("/folioscope");
    noTemp.environment = [&](QProcessEnvironment& env) { env.insert("TEMP", missing); };
    const BatchResult batch = runFolioscope(
        QStringList { "--batch", "--format", "jsonl", "--properties", "Title" } + files, noTemp);
    const QString reason
        = QStringLiteral("no folder for the dump in %1: No such file or directory").arg(missing);
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_EQ(beforeSummary(batch.err, 3, 3),
        QStringLiteral("folioscope: metadata dump: %1\n").arg(reason));
    const std::vector<QJsonObject> rows = jsonObjects(batch.out);
    ASSERT_EQ(rows.size(), 3u);
    for (const QJsonObject& row : rows)
        EXPECT_EQ(row.value("error").toString(), QStringLiteral("metadata dump: ") + reason);
}

// A signal stops the run, a second one at once; either way it ends with status 4.
TEST_F(BatchLimits, ASignalEndsTheRunWithItsProgramsAndFolders)
{
    useDumpProgram(QStringLiteral(TOOL_DOUBLE));
    const QStringList files { document("a.pdf", "sleep"), document("b.pdf", "sleep"),
        document("c.pdf", "sleep") };
    writeBytes(files.at(0) + QStringLiteral(".spawn"), "");
    const std::vector<int> signalled[]
        = { { SIGTERM }, { SIGINT }, { SIGHUP }, { SIGINT, SIGTERM } };
    for (const std::vector<int>& numbers : signalled) {
        const int number = numbers.back();
        QFile::remove(program + QStringLiteral("/pids.log"));
        QProcess process;
        start(process, QStringList { QStringLiteral("--timeout"), QStringLiteral("0") } + files);
        // Under way: the dump program runs (and has started its child).
        QElapsedTimer clock;
        clock.start();
        while (readAll(program + QStringLiteral("/pids.log")).count('\n') < 2
            && clock.elapsed() < 20000)
            QThread::msleep(20);
        ASSERT_FALSE(leftInScratch().isEmpty());
        for (const int each : numbers)
            ASSERT_EQ(::kill(pid_t(process.processId()), each), 0);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << number;
        EXPECT_EQ(process.exitCode(), 4) << number;
        EXPECT_EQ(leftRunningAfterAWhile(), QStringList()) << number;
        EXPECT_EQ(leftInScratch(), QStringList()) << number;
    }
}

// Documents for the file details helper's stand-in: the first line says what it does with the
// file, a ".exit" file beside it makes the dump program's stand-in fail with that message, and
// every other file is dumped with three pages.
class BatchFailureLines : public BatchLimits
{
protected:
    void SetUp() override
    {
        BatchLimits::SetUp();
        useDumpProgram(QStringLiteral(TOOL_DOUBLE));
        QFile::remove(program + QStringLiteral("/folioscope-details"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(DETAILS_HELPER_DOUBLE),
            program + QStringLiteral("/folioscope-details")));
    }
    QString file(const char* name, const QByteArray& firstLine, const QByteArray& dumpFailure = {})
    {
        const QString path = docs + QLatin1Char('/') + name;
        writeBytes(path, firstLine + "\n");
        if (dumpFailure.isEmpty())
            writeBytes(path + QStringLiteral(".dump"), "NumberOfPages: 3\n");
        else
            writeBytes(path + QStringLiteral(".exit"), dumpFailure + "\n");
        return path;
    }
};

TEST_F(BatchFailureLines, ComeFileByFileInListOrderInEveryFormat)
{
    const QString a = file("a.pdf", "Alpha");
    const QString b = file("b.pdf", "fail no title here");
    const QString c = file("c.pdf", "Gamma", "c is damaged");
    const QString d = file("d.pdf", "fail nothing to read", "d is damaged");
    const QString e = file("e.pdf", "Echo");
    // b is listed again, after other failing files; its lines are said once.
    const QStringList files { a, b, c, d, b, e };
    const QString expected = b + QStringLiteral(": file details: no title here\n") + c
        + QStringLiteral(": metadata dump: c is damaged\n") + d
        + QStringLiteral(": metadata dump: d is damaged; file details: nothing to read\n");
    const QStringList base { QStringLiteral("--properties"),
        QStringLiteral("Title,Number Of Pages") };
    const QString workbook = temp.filePath(QStringLiteral("out.xlsx"));
    const QString output = temp.filePath(QStringLiteral("out.txt"));
    const QStringList formats[] = { {}, { QStringLiteral("--format"), QStringLiteral("jsonl") },
        { QStringLiteral("--format"), QStringLiteral("csv") },
        { QStringLiteral("--xlsx"), workbook }, { QStringLiteral("-o"), output } };
    for (const QStringList& format : formats) {
        for (const char* jobs : { "1", "3" }) {
            const BatchResult batch = run(base + format
                + QStringList { QStringLiteral("--jobs"), QString::fromLatin1(jobs) } + files);
            const std::string what = format.join(' ').toStdString() + " --jobs " + jobs;
            EXPECT_EQ(batch.exitCode, 1) << what;
            EXPECT_EQ(beforeSummary(batch.err, 6, 4), expected) << what;
            if (format.isEmpty()) {
                EXPECT_EQ(QString::fromUtf8(batch.out).count(QStringLiteral("\r\n")), 8) << what;
            }
        }
    }

    // The jsonl rows carry the same failures, each file's in its own row.
    const BatchResult jsonl
        = run(base + QStringList { QStringLiteral("--format"), QStringLiteral("jsonl") } + files);
    const std::vector<QJsonObject> objects = jsonObjects(jsonl.out);
    ASSERT_EQ(objects.size(), size_t(files.size()));
    const QString errors[] = { {}, QStringLiteral("file details: no title here"),
        QStringLiteral("metadata dump: c is damaged"),
        QStringLiteral("metadata dump: d is damaged; file details: nothing to read"),
        QStringLiteral("file details: no title here"), {} };
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i].value("path").toString(), files.at(qsizetype(i)));
        EXPECT_EQ(objects[i].value("error").toString(), errors[i]) << i;
    }
}

TEST_F(BatchFailureLines, AStoppedRunKeepsTheLinesOfTheFilesItFinished)
{
    const QStringList files { file("a.pdf", "fail no title here"),
        file("b.pdf", "Beta", "b is damaged"), file("c.pdf", "Gamma"), file("d.pdf", "Delta"),
        file("e.pdf", "fail never reached") };
    // The dump program never ends on d or e, so the run is still under way when the signal
    // comes, whichever of them each job takes.
    writeBytes(files.at(3) + QStringLiteral(".sleep"), "");
    writeBytes(files.at(4) + QStringLiteral(".sleep"), "");
    const QString expected = files.at(0) + QStringLiteral(": file details: no title here\n")
        + files.at(1) + QStringLiteral(": metadata dump: b is damaged\n");
    // A file the text layout would replace stays as it was; the rows go beside it.
    const QString earlier = temp.filePath(QStringLiteral("earlier.txt"));
    writeBytes(earlier, "a complete earlier run\n");
    const QStringList formats[] = { {}, { QStringLiteral("--format"), QStringLiteral("jsonl") },
        { QStringLiteral("--xlsx"), temp.filePath(QStringLiteral("out.xlsx")) },
        { QStringLiteral("-o"), earlier } };
    for (const QStringList& format : formats) {
        const std::string what = format.join(' ').toStdString();
        const bool besideEarlier = format.contains(earlier);
        QProcess process;
        process.setReadChannel(QProcess::StandardError);
        start(process,
            format
                + QStringList { QStringLiteral("--timeout"), QStringLiteral("0"),
                    QStringLiteral("--properties"), QStringLiteral("Title,Number Of Pages") }
                + files);
        // The lines of a and b come while the run waits on d.
        QByteArray err;
        QElapsedTimer clock;
        clock.start();
        while (err.count('\n') < 2 && clock.elapsed() < 30000) {
            process.waitForReadyRead(100);
            err += process.readAllStandardError();
        }
        ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 4) << what;
        err += process.readAllStandardError();
        EXPECT_EQ(beforeSummary(QString::fromUtf8(err)),
            expected
                + (besideEarlier ? QStringLiteral("folioscope: stopped: the rows it finished go to "
                                                  "%1.partial; %1 stays as it was\n")
                                       .arg(earlier)
                                 : QString()))
            << what;
        EXPECT_EQ(leftRunningAfterAWhile(), QStringList()) << what;
        if (besideEarlier) {
            EXPECT_EQ(readAll(earlier), "a complete earlier run\n");
            EXPECT_EQ(lines(readAll(earlier + QStringLiteral(".partial"))).size(), 4); // a, b and c
        }
        // The text layout too has the rows of the files it finished, and no other.
        if (format.isEmpty()) {
            const QList<QByteArray> rows = lines(process.readAllStandardOutput());
            ASSERT_GE(rows.size(), 3) << what;
            EXPECT_TRUE(rows.at(1).startsWith(files.at(0).toUtf8())) << what;
            EXPECT_TRUE(rows.at(2).startsWith(files.at(1).toUtf8())) << what;
            for (const QByteArray& row : rows)
                EXPECT_FALSE(row.startsWith(files.at(3).toUtf8())) << what;
        }
    }
}

TEST_F(BatchMode, MachineFormatsCarryTheValuesAsReadWhateverTheLocaleAndZone)
{
    const QString b = tree + QStringLiteral("/sub/b.PDF");
    const QString broken = tree + QStringLiteral("/broken.pdf");
    const QDateTime modified(QDate(2026, 12, 8), QTime(7, 17, 24), Qt::UTC);
    {
        QFile file(b);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const QStringList base { QStringLiteral("--batch"), QStringLiteral("--properties"),
        kStableProperties + QStringLiteral(",Date Modified"), b, broken };
    BatchProcess india;
    india.environment = [](QProcessEnvironment& environment) {
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Kolkata"));
        // Qt takes the locale's formats, Arabic digits and all, from the name alone.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("ar_EG.UTF-8"));
    };

    // jsonl: typed values under stable keys, the times with their offset; "error" on every line.
    for (const auto& [zone, time] : { std::pair { QStringList(), "2026-12-08T12:47:24+05:30" },
             std::pair { QStringList { "--utc" }, "2026-12-08T07:17:24Z" } }) {
        const BatchResult jsonl
            = runFolioscope(QStringList { "--format", "jsonl" } + zone + base, india);
        EXPECT_EQ(jsonl.exitCode, 1);
        const std::vector<QJsonObject> objects = jsonObjects(jsonl.out);
        ASSERT_EQ(objects.size(), 2u);
        const QJsonObject& read = objects[0];
        EXPECT_EQ(read.keys(),
            (QStringList { "author", "error", "file_modified", "pages", "path", "pdf_version",
                "subject", "title" }));
        EXPECT_EQ(read.value("path").toString(), b);
        EXPECT_EQ(read.value("title").toString(), "Tab\there");
        EXPECT_EQ(read.value("subject").toString(), "two\nlines");
        EXPECT_TRUE(read.value("author").isNull());
        EXPECT_TRUE(read.value("pages").isDouble());
        EXPECT_TRUE(read.value("pdf_version").toString().startsWith("1."));
        EXPECT_EQ(read.value("file_modified").toString(), time);
        EXPECT_TRUE(read.value("error").isNull());
        const QJsonObject& unread = objects[1];
        EXPECT_TRUE(unread.value("pages").isNull());
        EXPECT_TRUE(unread.value("pdf_version").isNull());
        EXPECT_TRUE(unread.value("error").toString().startsWith("metadata dump: "));
    }

    // The workbook is typed: a number cell for the pages, a date cell, a boolean, text as read,
    // and it says what a cell cannot store.
    const QString padded = tree + QStringLiteral("/padded.pdf");
    writeTestPdf(padded, { { "/Title", std::string("  pad\0ded  ", 11) } });
    const QString workbook = temp.filePath(QStringLiteral("typed.xlsx"));
    const BatchResult typed = runFolioscope({ "--batch", "--utc", "--xlsx", workbook,
        "--properties", "Title,Number Of Pages,Date Modified,Tagged", b, padded });
    EXPECT_EQ(typed.exitCode, 0) << typed.err.toStdString();
    EXPECT_TRUE(typed.err.contains(workbook
        + ": workbook: 1 values held a NUL, which a workbook cannot store; it was left out of "
          "them\n"))
        << typed.err.toStdString();
    const SheetContents sheet = readSheet(workbook);
    EXPECT_EQ(sheet.cells.at({ 3, 2 }).trimmed(), "padded");
    EXPECT_EQ(sheet.cells.at({ 2, 3 }), "0"); // a number cell: the test document has no pages
    EXPECT_EQ(sheet.cells.at({ 2, 4 }).toDouble(),
        QDate(1899, 12, 30).daysTo(QDate(2026, 12, 8)) + (7 * 3600 + 17 * 60 + 24) / 86400.0);
    EXPECT_EQ(sheet.cells.at({ 2, 5 }), "0"); // FALSE
    EXPECT_EQ(sheet.cellTypes.count("b"), 2);
}

TEST_F(BatchMode, PathsFromAListFileOrStandardInput)
{
    const QStringList base { QStringLiteral("--batch"), QStringLiteral("--format"),
        QStringLiteral("tsv"), QStringLiteral("--properties"), kStableProperties };
    const QString a = tree + QStringLiteral("/a.pdf");
    const QString odd = tree + QStringLiteral("/sub/deeper/odd 'name' \"q\".pdf");
    const QString sub = tree + QStringLiteral("/sub");
    const BatchResult direct = runFolioscope(base + QStringList { a, odd, sub });
    ASSERT_EQ(direct.exitCode, 0) << direct.err.toStdString();
    ASSERT_EQ(lines(direct.out).size(), 5); // header, a, odd, and the folder's two

    // One path a line (a CR before the line end is dropped, empty lines skipped); folders in
    // the list are walked.
    const QByteArray list = (a + "\r\n\n" + odd + "\n" + sub).toUtf8();
    const QString listFile = temp.filePath(QStringLiteral("list.txt"));
    writeBytes(listFile, list);
    EXPECT_EQ(runFolioscope(base + QStringList { "--files-from", listFile }).out, direct.out);
    EXPECT_EQ(runWithInput(base + QStringList { "--files-from", "-" }, list).out, direct.out);
    // Paths on the command line come first.
    EXPECT_EQ(runWithInput(
                  base + QStringList { a, "--files-from", "-" }, (odd + "\n" + sub + "\n").toUtf8())
                  .out,
        direct.out);

    // NUL-separated, so a name may even hold a line break.
    const QString broken = tree + QStringLiteral("/line\nbreak.pdf");
    writeTestPdf(broken, { { "/Title", "Broken name" } });
    const QByteArray nulList = (a + QChar(0) + broken + QChar(0)).toUtf8();
    const BatchResult nul = runWithInput(base + QStringList { "-0", "--files-from", "-" }, nulList);
    EXPECT_EQ(nul.exitCode, 0) << nul.err.toStdString();
    const QList<QByteArray> nulLines = lines(nul.out);
    ASSERT_EQ(nulLines.size(), 3);
    // The name is shown with its line break escaped, and that escape's backslash as tsv writes it.
    EXPECT_TRUE(nulLines.at(2).startsWith((tree + "/line\\\\x0Abreak.pdf\t").toUtf8()));
    EXPECT_TRUE(nulLines.at(2).contains("\tBroken name\t"));
}

// A list on standard input is read as it comes: the files it names first are read while the rest
// is still on its way, and the rows keep the list's order.
TEST_F(BatchMode, AStreamedListIsReadAsItsNamesArrive)
{
    const QStringList names { tree + "/a.pdf", tree + "/sub/b.PDF", tree + "/a.pdf" };
    for (const char* separator : { "\n", "\0" }) {
        SCOPED_TRACE(*separator ? "lines" : "NUL-separated");
        QProcess process;
        process.start(kFolioscope,
            QStringList {
                "--batch", "--format", "jsonl", "--properties", "Title", "--files-from", "-" }
                + (*separator ? QStringList() : QStringList { "-0" }));
        ASSERT_TRUE(process.waitForStarted());
        QByteArray written;
        for (qsizetype i = 0; i < names.size(); ++i) {
            process.write(names.at(i).toUtf8() + QByteArray(separator, 1));
            // Its row comes while the list is still open.
            while (written.count('\n') < i + 1 && process.waitForReadyRead(30000))
                written += process.readAllStandardOutput();
            EXPECT_EQ(written.count('\n'), i + 1);
        }
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(30000));
        written += process.readAllStandardOutput();
        EXPECT_EQ(process.exitCode(), 0);
        const std::vector<QJsonObject> rows = jsonObjects(written);
        ASSERT_EQ(rows.size(), 3u);
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].value("path").toString(), names.at(qsizetype(i)));
    }
}

TEST_F(BatchMode, AStoppedStreamedRunKeepsTheRowsItWrote)
{
    QStringList paths;
    for (int i = 0; i < 400; ++i)
        paths.append(tree + QStringLiteral("/a.pdf"));
    QProcess process;
    process.start(kFolioscope,
        QStringList { "--batch", "--format", "jsonl", "--properties", "Title" } + paths);
    process.closeWriteChannel();
    // The first rows arrive while the run goes on; the run is then killed outright.
    QByteArray written;
    while (written.count('\n') < 2 && process.waitForReadyRead(30000))
        written += process.readAllStandardOutput();
    ASSERT_GE(written.count('\n'), 2);
    process.kill();
    process.waitForFinished(30000);
    written += process.readAllStandardOutput();
    EXPECT_LT(written.count('\n'), 400);
    // Only whole lines: each row is written in one piece and flushed.
    ASSERT_TRUE(written.endsWith('\n'));
    for (const QJsonObject& object : jsonObjects(written))
        EXPECT_EQ(object.value("title").toString(), "Alpha");
}
