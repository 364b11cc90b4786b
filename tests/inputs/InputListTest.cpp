/*
 * Tests the input list model and the batching of rows into it. The first test checks that appended
 * paths keep their text and order, that repeats are dropped and counted, and that the header shows
 * the count. The second test checks that PendingInputRows adds gathered rows in one batch when the
 * pump runs, and again when the gatherer goes out of scope.
 */
#include "inputs/InputList.h"
#include "core/EventPump.h"
#include "inputs/PendingInputRows.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTimer>

TEST(InputList, KeepsPathsUnchangedInOrderOnceEachAndCountsThem)
{
    InputList list;
    // Fatal mode fails the test as soon as any model change breaks the item-model rules.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto header = [&] { return list.headerData(0, Qt::Horizontal, Qt::DisplayRole); };
    EXPECT_EQ(header(), "PDF File(s)");
    list.append(QStringLiteral("/a/b.pdf"));
    list.append(QStringList {
        QStringLiteral("rel/../x.PDF"), QStringLiteral("/a/b.pdf"), QStringLiteral("/c.pdf") });
    list.append(QStringList {});
    EXPECT_EQ(list.paths(), (QStringList { "/a/b.pdf", "rel/../x.PDF", "/c.pdf" }));
    // Only the second "/a/b.pdf" was dropped, and reading the count resets it to zero.
    EXPECT_EQ(list.takeDuplicatesLeftOut(), 1);
    EXPECT_EQ(list.takeDuplicatesLeftOut(), 0);
    EXPECT_EQ(header(), "PDF File(s): 3");
    EXPECT_EQ(list.data(list.index(1), Qt::DisplayRole).toString(), "rel/../x.PDF");
    // Indexes 7 and -1 are out of range and ignored, so rows 2 and 0 go and only row 1 stays.
    list.removeRows({ 2, 7, -1, 0 });
    EXPECT_EQ(list.paths(), QStringList { "rel/../x.PDF" });
    // A path removed may be added again.
    list.append(QStringLiteral("/a/b.pdf"));
    EXPECT_EQ(list.paths(), (QStringList { "rel/../x.PDF", "/a/b.pdf" }));
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(header(), "PDF File(s)");
}

TEST(PendingInputRows, AppendsInBatchesBeforeEventsRunAndAtTheEnd)
{
    InputList list;
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    EventPump pump(0);
    QStringList seenByEvents;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { seenByEvents = list.paths(); });
    timer.start(0);
    {
        PendingInputRows rows(list, pump);
        rows.add(QStringLiteral("1"));
        rows.add(QStringLiteral("2"));
        pump();
        // A command run by the events sees every row gathered before it, and may change them.
        EXPECT_EQ(seenByEvents, (QStringList { "1", "2" }));
        list.removeAt(0);
        rows.add(QStringLiteral("3"));
        rows.add(QStringLiteral("4"));
    }
    EXPECT_EQ(list.paths(), (QStringList { "2", "3", "4" }));
    // One insertion comes from pump() with "1" and "2", the other from the scope's end with "3"
    // and "4".
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_FALSE(pump.beforeEvents);
}
