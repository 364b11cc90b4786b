/*
 * Checks how a path splits at its last slash into a file name and a folder: the folder keeps the
 * trailing slash, a path with no slash lies in "./", spaces stay as written, and a trailing slash
 * leaves an empty name.
 */
#include "extract/FilePath.h"

#include <gtest/gtest.h>

TEST(FilePath, NameAndFolderSplitAtTheLastSeparator)
{
    EXPECT_EQ(FileNameOfPath("/docs/a.pdf"), "a.pdf");
    EXPECT_EQ(folderPathOf("/docs/a.pdf"), "/docs/");
    EXPECT_EQ(FileNameOfPath("/a.pdf"), "a.pdf");
    EXPECT_EQ(folderPathOf("/a.pdf"), "/");
}

TEST(FilePath, PathWithoutSeparatorIsANameInTheCurrentFolder)
{
    EXPECT_EQ(FileNameOfPath("a.pdf"), "a.pdf");
    EXPECT_EQ(folderPathOf("a.pdf"), "./");
    EXPECT_EQ(folderPathOf(" a.pdf"), "./");
}

TEST(FilePath, SpacesAroundFolderNamesAreKept)
{
    EXPECT_EQ(folderPathOf(" d /x.pdf"), " d /");
    EXPECT_EQ(FileNameOfPath("d/ x.pdf "), " x.pdf ");
}

TEST(FilePath, PathEndingInSeparatorHasNoName)
{
    EXPECT_EQ(FileNameOfPath("/docs/"), "");
    EXPECT_EQ(folderPathOf("/docs/"), "/docs/");
}
