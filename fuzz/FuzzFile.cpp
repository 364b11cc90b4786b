#include "fuzz/FuzzFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
[[noreturn]] void fail(const char* what, const std::string& path)
{
    std::fprintf(stderr, "cannot %s %s: %s\n", what, path.c_str(), std::strerror(errno));
    std::abort();
}

std::string temporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    if (folder && *folder)
        return folder;
    struct stat status
    {
    };
    if (::stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode)
        && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return "/tmp";
}

// A name of our own, made once. Every input is written as a new file under it: emptying the
// old one instead would make some file systems flush it to disk first, at every run.
struct TemporaryFile
{
    std::string path;

    TemporaryFile()
    {
        path = temporaryFolder() + "/fuzz-XXXXXX.pdf";
        const int fd = ::mkstemps(&path[0], 4);
        if (fd < 0)
            fail("create", path);
        ::close(fd);
    }
    ~TemporaryFile() { ::unlink(path.c_str()); }
};
} // namespace

const std::string& FuzzFile::write(const uint8_t* data, size_t size)
{
    static TemporaryFile file;
    if (::unlink(file.path.c_str()) != 0 && errno != ENOENT)
        fail("remove", file.path);
    const int fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("create", file.path);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("write", file.path);
        done += size_t(n);
    }
    ::close(fd);
    return file.path;
}
