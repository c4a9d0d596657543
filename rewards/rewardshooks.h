#pragma once

// Hands the roster and the class tests the badge windows of this folder, through their hooks.
// main runs install() once, before the teacher panel is built.
class RewardsHooks
{
public:
    static void install();
};
