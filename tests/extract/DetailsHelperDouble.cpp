// Stands in for the file details helper in tests: the real request loop, with a reader that
// does what the file asks. Appends its process number to starts.log beside itself at every
// start. For a file whose first line is
// - "sleep": sleeps for an hour;
// - "spin": ignores SIGALRM and spins for ever, so that only its CPU time can end it;
// - "signal N": ends by signal N;
// - "bus": raises SIGBUS, as reading a mapped file that was cut short does;
// - "fail TEXT": fails with TEXT;
// - "alloc": takes memory until none is given, then fails as a parser that recovers from that
//   would: "unable to find /Root dictionary";
// - "title N": answers a title of N Mi characters U+0080;
// - "raw N": first writes N MiB of bytes with no line end to its standard output;
// - anything else: answers that line as the title, and the file name as the author.
#include "core/Failure.h"
#include "detailshelper/DetailsServer.h"
#include "extract/DetailsProtocol.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <unistd.h>

int main(int, char** argv)
{
    const QString dir = QFileInfo(QFile::decodeName(argv[0])).absolutePath();
    std::ofstream(QFile::encodeName(dir + "/starts.log").toStdString(), std::ios::app)
        << getpid() << std::endl;
    return serveDetails(stdin, stdout, [](const QString& path, const QStringList& fields, auto&&) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(file.errorString());
        const QByteArray line = file.readLine().trimmed();
        if (line == "sleep")
            std::this_thread::sleep_for(std::chrono::hours(1));
        if (line == "spin") {
            std::signal(SIGALRM, SIG_IGN);
            for (volatile unsigned turns = 0;; turns = turns + 1) { }
        }
        if (line.startsWith("signal ")) {
            const int number = line.mid(7).toInt();
            std::signal(number, SIG_DFL);
            std::raise(number);
        }
        if (line == "bus")
            std::raise(SIGBUS);
        if (line.startsWith("fail "))
            throw Failure(QString::fromUtf8(line.mid(5)));
        if (line == "alloc") {
            std::vector<std::unique_ptr<char[]>> blocks;
            try {
                for (;;) {
                    blocks.emplace_back(new char[1 << 24]);
                    std::memset(blocks.back().get(), 1, 1 << 24);
                }
            } catch (const std::bad_alloc&) {
                blocks.clear();
                throw Failure("unable to find /Root dictionary");
            }
        }
        if (line.startsWith("raw ")) {
            const QByteArray mebibyte(1 << 20, 'x');
            for (int i = line.mid(4).toInt(); i > 0; --i)
                std::fwrite(mebibyte.constData(), 1, size_t(mebibyte.size()), stdout);
        }
        QHash<QString, QString> values;
        if (line.startsWith("title ")) {
            values.insert(DetailsProtocol::Title, QString(line.mid(6).toInt() << 20, QChar(0x80)));
            return values;
        }
        if (fields.contains(DetailsProtocol::Title))
            values.insert(DetailsProtocol::Title, QString::fromUtf8(line));
        if (fields.contains(DetailsProtocol::Author))
            values.insert(DetailsProtocol::Author, QFileInfo(path).fileName());
        return values;
    });
}
