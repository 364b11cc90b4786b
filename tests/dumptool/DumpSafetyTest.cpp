// Files that must not hang, crash or exhaust the dump program, and outputs it must not replace.
#include "tests/dumptool/DumpProgramFixture.h"
#include "tests/dumptool/TestDocument.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace
{

std::string onePageDocument()
{
    TestDocument document;
    document.info = { { "Title", "Safe" } };
    return document.bytes();
}

bool makeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path.c_str());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

TEST_F(DumpProgram, ReadsOnlyRegularFiles)
{
    const std::string fifo = path("fifo.pdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> special = { fifo, m_dir.path().toStdString(), "/dev/null" };
    if (makeSocket(path("s.pdf")))
        special.push_back(path("s.pdf"));
    for (const std::string& file : special) {
        ToolRun result;
        EXPECT_TRUE(dump(file, &result).isEmpty()) << file;
        EXPECT_EQ(result.exitCode, 1) << file;
        EXPECT_EQ(
            result.err, QByteArray::fromStdString("pdftk: " + file + ": not a regular file\n"));
    }
    // A link to a document is read as the document.
    const std::string target = document("target.pdf", onePageDocument());
    ASSERT_EQ(::symlink(target.c_str(), path("link.pdf").c_str()), 0);
    ToolRun result;
    EXPECT_TRUE(dump(path("link.pdf"), &result).contains("InfoValue: Safe\n"));
    EXPECT_EQ(result.exitCode, 0);
}

TEST_F(DumpProgram, CountsDeepAndLoopingPageTreesWithoutRecursion)
{
    const std::string cycle = rawPdf({
        { 1, "<< /Type /Catalog /Pages 2 0 R >>" },
        { 2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 3 >>" },
        { 3, "<< /Type /Page /Parent 2 0 R >>" },
        { 4, "<< /Type /Page /Parent 5 0 R >>" },
        { 5, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 2 0 R] /Count 1 >>" },
    });
    const std::string shared = rawPdf({
        { 1, "<< /Type /Catalog /Pages 2 0 R >>" },
        { 2, "<< /Type /Pages /Kids [5 0 R 5 0 R 3 0 R 3 0 R] /Count 9 >>" },
        { 3, "<< /Type /Page /Parent 2 0 R >>" },
        { 4, "<< /Type /Page /Parent 5 0 R >>" },
        { 5, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>" },
    });
    const std::vector<std::tuple<const char*, std::string, const char*>> cases = {
        // The root's /Count agrees with its kid: taken as it stands.
        { "deep", deepPageTree(30000, 1), "NumberOfPages: 1\n" },
        // The root's /Count is wrong: the whole chain is walked.
        { "deep and miscounted", deepPageTree(30000, 2), "NumberOfPages: 1\n" },
        // A branch that lists the root again is not entered twice.
        { "looping", cycle, "NumberOfPages: 2\n" },
        // A page listed twice counts twice (as qpdf counts it), a branch listed twice once.
        { "shared", shared, "NumberOfPages: 3\n" },
    };
    for (const auto& [name, bytes, expected] : cases) {
        ToolRun result;
        const QByteArray text = dump(document("t.pdf", bytes), &result);
        EXPECT_FALSE(result.crashed) << name;
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.err.toStdString();
        EXPECT_EQ(text, expected) << name;
    }
}

TEST_F(DumpProgram, EndsCleanlyWhenMemoryRunsOut)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more memory than the limits allow";
#endif
    const rlim_t limit = rlim_t(64) << 20;
    const std::vector<std::pair<const char*, std::string>> cases = {
        // Inflates to 256 MiB when its object stream is read for the Info dictionary.
        { "bomb", objectStreamBomb(size_t(256) << 20) },
        { "deep", deepPageTree(30000, 2) },
    };
    for (const auto& [name, bytes] : cases) {
        const ToolRun result
            = run({ document("m.pdf", bytes), "dumpdata", "output", path("result.txt") }, {},
                name == std::string("bomb") ? limit : rlim_t(2) << 20);
        EXPECT_FALSE(result.crashed) << name;
        EXPECT_EQ(result.exitCode, 1) << name;
        EXPECT_TRUE(result.err.endsWith("out of memory\n")) << result.err.toStdString();
        EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
        EXPECT_TRUE(readResult().isEmpty());
    }
    // Without the limit the same bomb is read.
    const ToolRun unlimited = run({ path("m.pdf"), "dumpdata", "output", "-" });
    EXPECT_EQ(unlimited.exitCode, 0);
}

TEST_F(DumpProgram, WritesInPlaceWhatItMustNotReplace)
{
    const std::string pdf = document("w.pdf", onePageDocument());

    // A FIFO is written to as a stream, for the reader at its other end (held open here, so
    // that the dump fits in the pipe and nothing waits).
    const std::string fifo = path("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    EXPECT_EQ(run({ pdf, "dumpdata", "output", fifo }).exitCode, 0);
    char received[4096];
    const ssize_t size = ::read(readEnd, received, sizeof received);
    ::close(readEnd);
    EXPECT_TRUE(
        QByteArray(received, int(std::max<ssize_t>(size, 0))).contains("InfoValue: Safe\n"));
    struct stat status
    {
    };
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));

    // A link stays a link; the file it names gets the dump.
    const std::string target = path("target.txt");
    writeBytes(target, "old\n");
    const std::string link = path("link.txt");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(run({ pdf, "dumpdata", "output", link }).exitCode, 0);
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    QFile targetFile(QString::fromStdString(target));
    ASSERT_TRUE(targetFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(targetFile.readAll().startsWith("InfoBegin\nInfoKey: Title\nInfoValue: Safe\n"));

    // A device stays a device (a null device of our own: only root may make one).
    const std::string device = path("null");
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        EXPECT_EQ(run({ pdf, "dumpdata", "output", device }).exitCode, 0);
        ASSERT_EQ(::lstat(device.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
    }

    // A folder is neither replaced nor written into.
    const ToolRun folder = run({ pdf, "dumpdata", "output", m_dir.path().toStdString() });
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_TRUE(folder.err.contains("cannot write the dump")) << folder.err.toStdString();
}

} // namespace
