// Times the details helper's reading of each file of a list in this process, as one request of
// the batch would read it (the summary and the default fields, or the fields given), each file
// `rounds` times, and prints the whole list's best round and the files that cost most of it.
// What a file costs here is what the helper spends on it, less the request line and the answer.
#include "detailshelper/DetailsServer.h"
#include "extract/DetailsProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
struct Cost
{
    QString path;
    qint64 best = -1; // nanoseconds
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString list;
    QStringList fields { DetailsProtocol::Summary, QStringLiteral("PDF Version"),
        QStringLiteral("Info/Producer"), QStringLiteral("Info/Creator"),
        QStringLiteral("Info/Title"), QStringLiteral("Info/Author"), QStringLiteral("Pages"),
        QStringLiteral("Title"), QStringLiteral("Author"), QStringLiteral("Subject"),
        QStringLiteral("Keywords") };
    int rounds = 5;
    int shown = 15;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--files-from"))
            list = args[i + 1];
        else if (args[i] == QLatin1String("--fields"))
            fields = args[i + 1].split(QLatin1Char(','));
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--show"))
            shown = args[i + 1].toInt();
    }
    QFile listing(list);
    if (list.isEmpty() || !listing.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr,
            "usage: details_cost --files-from LIST [--fields A,B] [--rounds N] [--show N]\n");
        return 2;
    }
    std::vector<Cost> costs;
    while (!listing.atEnd()) {
        const QString path = QString::fromUtf8(listing.readLine()).trimmed();
        if (!path.isEmpty())
            costs.push_back({ path });
    }
    qint64 bestRound = -1;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer whole;
        whole.start();
        for (Cost& cost : costs) {
            QElapsedTimer one;
            one.start();
            readDocumentFields(cost.path, fields);
            const qint64 spent = one.nsecsElapsed();
            cost.best = cost.best < 0 ? spent : std::min(cost.best, spent);
        }
        const qint64 spent = whole.nsecsElapsed();
        bestRound = bestRound < 0 ? spent : std::min(bestRound, spent);
    }
    qint64 sumOfBest = 0;
    for (const Cost& cost : costs)
        sumOfBest += cost.best;
    std::sort(
        costs.begin(), costs.end(), [](const Cost& a, const Cost& b) { return a.best > b.best; });
    std::printf("%zu files, %d rounds: best round %.1f ms, sum of each file's best %.1f ms "
                "(%.3f ms a file)\n",
        costs.size(), rounds, bestRound / 1e6, sumOfBest / 1e6, sumOfBest / 1e6 / costs.size());
    qint64 shownSum = 0;
    for (int i = 0; i < shown && i < int(costs.size()); ++i) {
        shownSum += costs[size_t(i)].best;
        std::printf("%8.3f ms  %5.1f%%  %s\n", costs[size_t(i)].best / 1e6,
            100.0 * shownSum / sumOfBest, qPrintable(costs[size_t(i)].path));
    }
    return 0;
}
