// File names beyond ASCII and beyond any ANSI code page: on Windows the system takes them as
// UTF-16, which the program must hand over whole at every door; on Unix they are UTF-8 bytes.
#include "core/NativePath.h"
#include "dumptool/DocumentFile.h"
#include "tests/dumptool/TestDocument.h"
#include "tests/support/Wine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>

// A name the program holds reaches the same file through its byte form and back, a C stream,
// std::filesystem, the dump program's mapped reading, and the dump program given the name as an
// argument.
TEST(FileNames, EveryNameReachesTheSameFile)
{
    QTemporaryDir dir;
    QStringList names {
        QStringLiteral(u"caf\u00E9.pdf"),
        QStringLiteral(u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC.pdf"),
        QStringLiteral(u"\u65E5\u672C\u8A9E.pdf"),
        QStringLiteral(u"\U0001F4C4 page.pdf"),
    };
#ifdef _WIN32
    // Half a surrogate pair: no text, but a name Windows keeps (Wine cannot).
    if (!underWine())
        names.append(QString(QChar(0xD800)) + QStringLiteral(" half.pdf"));
#endif
    TestDocument document;
    document.info = { { "Title", "Named" } };
    const std::string bytes = document.bytes();
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes.data(), qint64(bytes.size()));
        file.close();

        EXPECT_EQ(pathFromNative(nativePath(path)), path);
        EXPECT_TRUE(std::filesystem::is_regular_file(fileSystemPath(path)));
        if (std::FILE* stream = openFileStream(path, "rb")) {
            char head[5] = {};
            EXPECT_EQ(std::fread(head, 1, sizeof head, stream), sizeof head);
            EXPECT_EQ(std::string(head, sizeof head), "%PDF-");
            std::fclose(stream);
        } else {
            ADD_FAILURE() << "no stream for " << nativePath(path).toStdString();
        }
        EXPECT_EQ(DocumentFile(nativePath(path).toStdString()).bytes().size(), bytes.size());

        QProcess dump;
        dump.start(QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/pdftk"),
            { path, QStringLiteral("dump_data_utf8"), QStringLiteral("output"),
                QStringLiteral("-") });
        ASSERT_TRUE(dump.waitForFinished(30000));
        EXPECT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
        EXPECT_TRUE(dump.readAllStandardOutput().contains("InfoValue: Named\n"));
    }
}
