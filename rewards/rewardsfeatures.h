#pragma once

class FeatureRegistry;

// Provides the roster and the class tests the badge windows of this folder through the feature
// registry. main runs install() once, before the teacher panel is built.
class RewardsFeatures
{
public:
    static void install(FeatureRegistry &registry);
};
