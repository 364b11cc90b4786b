// Stands in for the dump program in tests and benchmarks. Beside itself it
// - appends its arguments to calls.log, one a line, each call ended by a line "--", and its
//   process number to pids.log;
// - reads the password as one line from its standard input when it is given as PROMPT or A=PROMPT;
// - reads its standard input to the end when a file "stdin" exists (hangs unless it is empty);
// - sleeps for the milliseconds written in "sleep-ms" when that file exists;
// - writes the dump: the bytes of "<input path>.dump" when that file exists, else of "dump.txt"
//   when that exists, else nothing. The dump path is the argument after "output", which ends a
//   dump request (see toolArguments); asked anything else, such as `--version`, it writes no dump.
// - for an input with a file "<input path>.needs-password" beside it, unless it was given the
//   password that file holds (any password when the file is empty), says so on standard error and
//   ends with status 3 without a dump;
// - for an input with a file "<input path>.exit" beside it, writes that file's first line to
//   standard error and ends with status 1 without a dump;
// - for an input with a file "<input path>.spawn" beside it, first starts a child that sleeps for
//   an hour (its process number goes to pids.log too);
// - for an input with "<input path>.sleep", sleeps for an hour; with "<input path>.signal", ends
//   by the signal whose number that file holds; with "<input path>.alloc", takes memory until
//   none is given.
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
std::string inputPath(int argc, char** argv)
{
    std::string path = argc > 1 ? argv[1] : "";
    if (argc == 7 && path.rfind("A=", 0) == 0)
        path.erase(0, 2);
    return path;
}

void copyFile(const fs::path& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}
} // namespace

int main(int argc, char** argv)
{
    const fs::path dir = fs::path(argv[0]).parent_path();
    {
        std::ofstream log(dir / "calls.log", std::ios::app | std::ios::binary);
        for (int i = 1; i < argc; ++i)
            log << argv[i] << '\n';
        log << "--\n";
    }
    std::ofstream(dir / "pids.log", std::ios::app) << getpid() << std::endl;
    std::string password;
    bool passwordGiven = false;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i - 1]) != "input_pw")
            continue;
        std::string given = argv[i];
        if (given.rfind("A=", 0) == 0)
            given.erase(0, 2);
        if (given == "PROMPT")
            std::getline(std::cin, given);
        password = given;
        passwordGiven = true;
    }
    if (fs::exists(dir / "stdin"))
        std::string rest { std::istreambuf_iterator<char>(std::cin),
            std::istreambuf_iterator<char>() };
    if (fs::exists(dir / "sleep-ms")) {
        int ms = 0;
        std::ifstream(dir / "sleep-ms") >> ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    if (argc < 2)
        return 2;
    const std::string input = inputPath(argc, argv);
    std::error_code error;
    if (fs::exists(input + ".spawn", error)) {
        const pid_t child = fork();
        if (child == 0) {
            std::this_thread::sleep_for(std::chrono::hours(1));
            _exit(0);
        }
        std::ofstream(dir / "pids.log", std::ios::app) << child << std::endl;
    }
    if (fs::exists(input + ".sleep", error))
        std::this_thread::sleep_for(std::chrono::hours(1));
    if (fs::exists(input + ".signal", error)) {
        int number = SIGSEGV;
        std::ifstream(input + ".signal") >> number;
        std::signal(number, SIG_DFL);
        std::raise(number);
    }
    if (fs::exists(input + ".alloc", error)) {
        std::vector<char*> blocks;
        for (;;) {
            blocks.push_back(new char[1 << 24]);
            std::memset(blocks.back(), 1, 1 << 24);
        }
    }
    std::string expected;
    std::getline(std::ifstream(input + ".needs-password"), expected);
    if (fs::exists(input + ".needs-password", error)
        && (!passwordGiven || (!expected.empty() && password != expected))) {
        std::cerr << "the document needs a password\n";
        return 3;
    }
    if (fs::exists(input + ".exit", error)) {
        std::string message;
        std::getline(std::ifstream(input + ".exit"), message);
        std::cerr << message << '\n';
        return 1;
    }
    if (argc < 4 || std::string(argv[argc - 2]) != "output")
        return 0;
    const std::string output = argv[argc - 1];
    const fs::path own = input + ".dump";
    if (fs::exists(own, error))
        copyFile(own, output);
    else if (fs::exists(dir / "dump.txt"))
        copyFile(dir / "dump.txt", output);
    return 0;
}
