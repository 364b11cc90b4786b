#pragma once

// A folder tree in a temporary folder, built by the test that walks it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

class TempTree
{
public:
    TempTree() { EXPECT_TRUE(m_dir.isValid()); }

    // The tree's root, without a trailing separator.
    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return root() + QLatin1Char('/') + relative; }

    // Makes files (folders made as needed); a name ending in "/" makes a folder.
    void make(const QStringList& relatives) const
    {
        for (const QString& relative : relatives) {
            const QString full = path(relative);
            if (relative.endsWith(QLatin1Char('/'))) {
                EXPECT_TRUE(QDir().mkpath(full)) << full.toStdString();
                continue;
            }
            QDir().mkpath(QFileInfo(full).absolutePath());
            QFile file(full);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
        }
    }

    void link(const QString& target, const QString& relative) const
    {
        EXPECT_TRUE(QFile::link(target, path(relative))) << relative.toStdString();
    }

    // The given paths relative to the root, in order; others are kept whole.
    QStringList relative(const QStringList& paths) const
    {
        QStringList result;
        const QString prefix = root() + QLatin1Char('/');
        for (const QString& p : paths)
            result.append(p.startsWith(prefix) ? p.mid(prefix.size()) : p);
        return result;
    }

private:
    QTemporaryDir m_dir;
};
