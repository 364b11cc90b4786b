#include "dumptool/DocumentFile.h"

#include "dumptool/DumpError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

DocumentFile::DocumentFile(const std::string& path)
{
    // Opening a device can start it (a tape, a watchdog), so what is plainly no regular file is
    // refused by its name. O_NONBLOCK covers a FIFO swapped in after that look: opening one for
    // reading would otherwise wait for a writer for ever. fstat then judges what was opened.
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        throw DumpError(DumpFailed, path + ": not a regular file");
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENXIO)
            throw DumpError(DumpFailed, path + ": not a regular file");
        throw DumpError(DumpFailed, path + ": cannot open: " + std::strerror(errno));
    }
    if (::fstat(fd.get(), &status) != 0)
        throw DumpError(DumpFailed, path + ": cannot read: " + std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        throw DumpError(DumpFailed, path + ": not a regular file");
    m_size = size_t(status.st_size);
    if (m_size == 0)
        return;
    void* map = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (map == MAP_FAILED)
        throw DumpError(DumpFailed, path + ": cannot read: " + std::strerror(errno));
    m_data = static_cast<const char*>(map);
}

DocumentFile::~DocumentFile()
{
    if (m_data)
        ::munmap(const_cast<char*>(m_data), m_size);
}
