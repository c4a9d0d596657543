// Stands in for the media player in the media operator's tests. Beside its own program file it
// records:
//   <program>.args   the arguments of each start, one per line, a blank line after each start
//   <program>.input  every byte read from its standard input, as read
//   <program>.pid    its process id, a line per start
//   <program>.limit  the bound of its writable memory (RLIMIT_DATA) in bytes, "unlimited" if none
// It writes "ready" to its standard output, and ends with 0 once its input holds "close" CR LF or
// ends. With FAKE_PLAYER_STUCK=1 in its environment it is a player stuck in its work: it ignores
// termination signals and stays after "close" and the end of its input, until it is killed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void appendTo(const std::string &file, const std::string &text)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return;
    const ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
    ::close(fd);
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string self = argv[0];
    std::string arguments;
    for (int i = 1; i < argc; ++i)
        arguments += std::string(argv[i]) + "\n";
    appendTo(self + ".args", arguments + "\n");
    appendTo(self + ".pid", std::to_string(::getpid()) + "\n");
    struct rlimit limit = {};
    ::getrlimit(RLIMIT_DATA, &limit);
    appendTo(self + ".limit",
             limit.rlim_cur == RLIM_INFINITY ? std::string("unlimited") : std::to_string(limit.rlim_cur));
    const char *stuck = std::getenv("FAKE_PLAYER_STUCK");
    if (stuck && std::strcmp(stuck, "1") == 0) {
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGHUP, SIG_IGN);
        std::signal(SIGPIPE, SIG_IGN);
    }
    const auto leave = [stuck] {
        while (stuck && std::strcmp(stuck, "1") == 0)
            ::pause();
        return 0;
    };
    std::fputs("ready\n", stdout);
    std::fflush(stdout);

    std::string input;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            return leave();
        appendTo(self + ".input", std::string(buffer, size_t(n)));
        input.append(buffer, size_t(n));
        if (input.find("close\r\n") != std::string::npos)
            return leave();
    }
}
