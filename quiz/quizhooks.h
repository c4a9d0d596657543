#pragma once

// Hands the teacher shell and the folders below the quiz windows, through their hooks. main runs
// install() once, before the teacher panel is built.
class QuizHooks
{
public:
    static void install();
};
