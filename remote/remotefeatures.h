#pragma once

class FeatureRegistry;

// Provides the folders below the phone remote's paper viewer through the feature registry. main
// runs install() once, before the teacher panel is built.
class RemoteFeatures
{
public:
    static void install(FeatureRegistry &registry);
};
