#pragma once

// Hands the teacher shell and the folders below the classroom activities, through their hooks. main runs
// install() once, before the teacher panel is built.
class ActivitiesHooks
{
public:
    static void install();
};
