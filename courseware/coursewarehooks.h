#pragma once

// Hands the teacher shell and the folders below the courseware and class-board windows, through their hooks. main runs
// install() once, before the teacher panel is built.
class CoursewareHooks
{
public:
    static void install();
};
