#pragma once

// A small file system of its own (tmpfs), mounted for one test in a private folder: full after a
// few kilobytes, or read-only. Mounting needs the right to (root, or CAP_SYS_ADMIN); a test asks
// mounted() and skips itself without it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

class SmallFileSystem
{
public:
    // `bytes`: how much it holds.
    explicit SmallFileSystem(qint64 bytes, bool readOnly = false)
    {
        if (!m_dir.isValid())
            return;
        const QByteArray where = QFile::encodeName(m_dir.path());
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        m_mounted = ::mount("tmpfs", where.constData(), "tmpfs", readOnly ? MS_RDONLY : 0,
                        options.constData())
            == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Fills what is left, so that the next write finds no room.
    void fill() const
    {
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) { }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
