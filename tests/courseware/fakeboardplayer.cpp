// Stands in for the board's video player. Beside its own program file it appends the arguments of
// each start to <program>.args (one per line, a blank line after each start) and ends as
// <program>.exit says: a number is its exit code, "crash" makes it die of a signal (no core left behind);
// without the file it exits with 0.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char *argv[])
{
    const std::string self = argv[0];
    {
        std::ofstream args(self + ".args", std::ios::app);
        for (int i = 1; i < argc; ++i)
            args << argv[i] << '\n';
        args << '\n';
    }
    std::string how;
    std::ifstream exitFile(self + ".exit");
    std::getline(exitFile, how);
    if (how == "crash") {
        std::raise(SIGKILL);
    }
    return how.empty() ? 0 : std::atoi(how.c_str());
}
