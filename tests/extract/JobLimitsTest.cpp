// On Windows every program a run starts is held by a Job Object: its memory, its CPU time, and
// everything it starts, which goes when it is stopped. (On Unix the same limits are rlimits and a
// process group, see ToolLimitsTest.)
#include "extract/ToolProcess.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#ifdef _WIN32
#include "tests/support/Wine.h"

namespace
{

// Runs the program until it ends, delivering events so that its time limit counts.
void runToTheEnd(ToolProcess& tool)
{
    QEventLoop loop;
    QObject::connect(&tool.process(), &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (tool.isRunning())
        loop.exec();
}

bool processEnds(DWORD id)
{
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!process)
        return true;
    const bool ended = ::WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}
} // namespace

TEST(JobLimits, EveryProgramIsHeldToItsLimitsWithWhatItStarts)
{
    QTemporaryDir dir;
    const QString started = dir.filePath(QStringLiteral("started.txt"));
    const struct
    {
        const char* name;
        QStringList arguments;
        ProcessLimits limits;
        bool limitOnly; // a limit Wine does not keep
        int exitCode; // when it ends by itself
        bool timedOut;
    } cases[] = {
        { "memory beyond the limit is refused", { "allocate", "256" }, { 20000, 64 << 20 }, true, 3,
            false },
        { "memory within the limit is given", { "allocate", "16" }, { 20000, 64 << 20 }, false, 0,
            false },
        { "CPU time ends at the time limit", { "spin" }, { 1000, 0 }, false, -1, true },
        { "what it starts goes with it", { "spawn", started }, { 1000, 0 }, false, -1, true },
    };
    for (const auto& c : cases) {
        if (c.limitOnly && underWine())
            continue;
        ToolProcess tool(c.limits);
        tool.start(QStringLiteral(LIMIT_PROBE), c.arguments);
        runToTheEnd(tool);
        EXPECT_EQ(tool.timedOut(), c.timedOut) << c.name;
        if (c.exitCode >= 0) {
            EXPECT_EQ(tool.process().exitStatus(), QProcess::NormalExit) << c.name;
            EXPECT_EQ(tool.process().exitCode(), c.exitCode) << c.name;
        }
        tool.stop();
    }
    QFile file(started);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(processEnds(DWORD(file.readAll().trimmed().toULong())));
}

#else

TEST(JobLimits, EveryProgramIsHeldToItsLimitsWithWhatItStarts)
{
    GTEST_SKIP() << "Job Objects are Windows'; ToolLimitsTest holds the same limits here";
}

#endif
