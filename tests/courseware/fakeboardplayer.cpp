// Stands in for the board's video player. Beside its own program file it appends its process id
// to <program>.pid at each start, and the path of each file it is given to <program>.args (one
// per line, a blank line after each). With a file as its argument it ends as <program>.exit
// says: a number is its exit code, "crash" makes it die of a signal (no core left behind); without
// the file it exits with 0. With "--words" it takes "play <path>" and "close" on its input and
// answers each file as <program>.exit says: a number is the code of "ended <code>", "crash" dies,
// "silent" answers nothing (a video still playing).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

std::string decode(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string how(const std::string &self)
{
    std::string line;
    std::ifstream exitFile(self + ".exit");
    std::getline(exitFile, line);
    return line;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string self = argv[0];
    std::ofstream(self + ".pid", std::ios::app) << ::getpid() << '\n';
    const bool words = argc == 2 && std::string(argv[1]) == "--words";
    if (!words) {
        {
            std::ofstream args(self + ".args", std::ios::app);
            for (int i = 1; i < argc; ++i)
                args << argv[i] << '\n';
            args << '\n';
        }
        const std::string end = how(self);
        if (end == "crash")
            std::raise(SIGKILL);
        return end.empty() ? 0 : std::atoi(end.c_str());
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "close") {
            // "late": the end of the video comes just as the player is told to leave.
            if (how(self) == "late")
                std::cout << "ended 0" << std::endl;
            return 0;
        }
        if (line.rfind("play ", 0) != 0)
            continue;
        std::ofstream(self + ".args", std::ios::app) << decode(line.substr(5)) << "\n\n";
        const std::string end = how(self);
        if (end == "crash")
            std::raise(SIGKILL);
        if (end == "silent" || end == "late")
            continue;
        std::cout << "ended " << (end.empty() ? 0 : std::atoi(end.c_str())) << std::endl;
    }
    return 0;
}
