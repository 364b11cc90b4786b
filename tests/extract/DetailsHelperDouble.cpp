// Stands in for the file details helper in tests: the real request loop, with a reader that
// does what the file asks. Appends its process number to starts.log beside itself at every
// start. For a file whose first line is
// - "sleep": sleeps for an hour;
// - "signal N": ends by signal N;
// - "fail TEXT": fails with TEXT;
// - anything else: answers that line as the title, and the file name as the author.
#include "core/Failure.h"
#include "detailshelper/DetailsServer.h"
#include "extract/DetailsProtocol.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <unistd.h>

int main(int, char** argv)
{
    const QString dir = QFileInfo(QFile::decodeName(argv[0])).absolutePath();
    std::ofstream(QFile::encodeName(dir + "/starts.log").toStdString(), std::ios::app)
        << getpid() << std::endl;
    return serveDetails(stdin, stdout, [](const QString& path, const QStringList& fields) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(file.errorString());
        const QByteArray line = file.readLine().trimmed();
        if (line == "sleep")
            std::this_thread::sleep_for(std::chrono::hours(1));
        if (line.startsWith("signal ")) {
            const int number = line.mid(7).toInt();
            std::signal(number, SIG_DFL);
            std::raise(number);
        }
        if (line.startsWith("fail "))
            throw Failure(QString::fromUtf8(line.mid(5)));
        QHash<QString, QString> values;
        if (fields.contains(DetailsProtocol::Title))
            values.insert(DetailsProtocol::Title, QString::fromUtf8(line));
        if (fields.contains(DetailsProtocol::Author))
            values.insert(DetailsProtocol::Author, QFileInfo(path).fileName());
        return values;
    });
}
