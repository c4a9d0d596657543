/*
 * Two independent sources stand behind today() and now(), each asked afresh on every call. Fixing
 * the day through setSource() leaves now() on the system clock, so a test that needs both to agree
 * sets both.
 */
#include "shell/shellclock.h"

namespace {

std::function<QDate()> &shellDateSource()
{
    static std::function<QDate()> source;
    return source;
}

std::function<QDateTime()> &shellNowSource()
{
    static std::function<QDateTime()> source;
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

QDateTime now()
{
    const auto &source = shellNowSource();
    return source ? source() : QDateTime::currentDateTime();
}

void setNowSource(std::function<QDateTime()> source)
{
    shellNowSource() = std::move(source);
}

} // namespace ShellClock
