#pragma once

class FeatureRegistry;

// Adds the quiz features to the registry and provides the quiz windows the teacher shell and the
// folders below reach. main runs install() once, before the teacher panel is built.
class QuizFeatures
{
public:
    static void install(FeatureRegistry &registry);
};
