#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

// The date the shell's requests name as "today" (timetable, badge counts, team points). Tests set
// a fixed day so that what goes over the wire does not depend on when they run.
namespace ShellClock {
QDate today();
// An empty function restores the system's date.
void setSource(std::function<QDate()> source);
// The local date and time that names and dates a problem report.
QDateTime now();
// An empty function restores the system's clock.
void setNowSource(std::function<QDateTime()> source);
} // namespace ShellClock
