#pragma once

#include <QString>

class FakePlatform;

// What the demo shows beyond the tests' sample school: two more classes of the sample teacher
// (三年级三班 without students, 三年级四班 of 200 whose cards are C0DE0001..C0DE0200), a timetable
// that starts the demo in a break between lessons, and, from a
// folder made by demo-assets, real media: the courseware files, the class board, the pets at
// every level, the badges and some students' photos. Returns what could not be read, empty when
// all went well.
QString addDemoSchool(FakePlatform &platform, const QString &assetsDir);
