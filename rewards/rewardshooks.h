#pragma once

// Hands the roster the badge windows of this folder, through the roster's hooks. main runs
// install() once, before the teacher panel is built.
class RewardsHooks
{
public:
    static void install();
};
