#pragma once

// Hands the teacher shell and the folders below the phone remote's windows, through their hooks. main runs
// install() once, before the teacher panel is built.
class RemoteHooks
{
public:
    static void install();
};
