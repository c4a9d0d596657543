#include "shell/shellclock.h"

namespace {

std::function<QDate()> &shellDateSource()
{
    static std::function<QDate()> source;
    return source;
}

} // namespace

namespace ShellClock {

QDate today()
{
    const auto &source = shellDateSource();
    return source ? source() : QDate::currentDate();
}

void setSource(std::function<QDate()> source)
{
    shellDateSource() = std::move(source);
}

} // namespace ShellClock
