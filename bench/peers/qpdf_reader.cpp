// The limit for `folioscope --batch` in bench/peers/run.sh: a minimal in-process reader of the
// same properties with libqpdf and nothing else. N threads take the next file from a shared
// counter; each file is opened with qpdf (warnings suppressed, recovery on), and its header
// version, the six text entries of the trailer's /Info, the root's /Pages /Count, its size and
// its modification time are read. One tab-separated line per file is written to standard
// output in input order once every file is done:
//
//   path  version  Title  Author  Subject  Keywords  Creator  Producer  pages  size  modified
//
// or `path <TAB> error: message` for a file that could not be read. Tabs, line breaks and
// backslashes inside values are written as \t, \n, \r and \\, other control characters as \xNN,
// so every file stays one line of text.
// A page count that is not an integer is written empty.
//
// usage: qpdf_peer_reader [--threads N] [--files-from FILE|-] [PATH...]
//   --threads N        reading threads (default 2)
//   --files-from FILE  also read the paths listed in FILE (`-`: standard input), one a line

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
const char* const kInfoKeys[]
    = { "/Title", "/Author", "/Subject", "/Keywords", "/Creator", "/Producer" };

void appendEscaped(std::string& line, const std::string& value)
{
    for (char c : value) {
        switch (c) {
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\\':
            line += "\\\\";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                static const char hex[] = "0123456789abcdef";
                line += "\\x";
                line += hex[(c >> 4) & 0xf];
                line += hex[c & 0xf];
            } else {
                line += c;
            }
        }
    }
}

std::string modifiedText(const struct stat& st)
{
    struct tm local;
    char text[32];
    if (!localtime_r(&st.st_mtime, &local)
        || !strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local))
        return std::string();
    return text;
}

// One file's line; `failed` is set when the file could not be read.
std::string readOne(const std::string& path, bool& failed)
{
    std::string line;
    appendEscaped(line, path);
    try {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            throw std::runtime_error(std::string("cannot stat the file: ") + std::strerror(errno));
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(path.c_str());
        line += '\t';
        appendEscaped(line, pdf.getPDFVersion());
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        for (const char* key : kInfoKeys) {
            line += '\t';
            if (info.isDictionary()) {
                QPDFObjectHandle value = info.getKey(key);
                if (value.isString())
                    appendEscaped(line, value.getUTF8Value());
            }
        }
        line += '\t';
        QPDFObjectHandle count = pdf.getRoot().getKey("/Pages").getKey("/Count");
        if (count.isInteger())
            line += std::to_string(count.getIntValue());
        line += '\t' + std::to_string(static_cast<long long>(st.st_size));
        line += '\t' + modifiedText(st);
        return line;
    } catch (const std::exception& e) {
        failed = true;
        line.clear();
        appendEscaped(line, path);
        line += "\terror: ";
        appendEscaped(line, e.what());
    } catch (...) {
        failed = true;
        line.clear();
        appendEscaped(line, path);
        line += "\terror: unknown exception";
    }
    return line;
}

bool readList(const std::string& name, std::vector<std::string>& paths)
{
    std::ifstream file;
    if (name != "-") {
        file.open(name);
        if (!file)
            return false;
    }
    std::istream& in = name == "-" ? std::cin : file;
    std::string path;
    while (std::getline(in, path))
        if (!path.empty())
            paths.push_back(path);
    return true;
}

int usage()
{
    std::cerr << "usage: qpdf_peer_reader [--threads N] [--files-from FILE|-] [PATH...]\n";
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    unsigned threads = 2;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--threads" && i + 1 < argc) {
            const long n = std::strtol(argv[++i], nullptr, 10);
            if (n < 1 || n > 256)
                return usage();
            threads = static_cast<unsigned>(n);
        } else if (arg == "--files-from" && i + 1 < argc) {
            if (!readList(argv[++i], paths)) {
                std::cerr << "cannot read " << argv[i] << '\n';
                return 2;
            }
        } else if (arg == "--") {
            paths.insert(paths.end(), argv + i + 1, argv + argc);
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage();
        } else {
            paths.push_back(arg);
        }
    }

    std::vector<std::string> lines(paths.size());
    std::vector<char> failures(paths.size(), 0);
    std::atomic<size_t> next { 0 };
    auto work = [&] {
        for (size_t i = next++; i < paths.size(); i = next++) {
            bool failed = false;
            lines[i] = readOne(paths[i], failed);
            failures[i] = failed;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();

    for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    for (char failed : failures)
        if (failed)
            return 1;
    return 0;
}
