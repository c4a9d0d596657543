/*
 * Keeps feature entries and interface implementations in two maps, behind one instance that
 * Services supplies.
 */
#include "shell/featureregistry.h"

#include "foundation/services.h"

FeatureRegistry::FeatureRegistry() = default;

FeatureRegistry::~FeatureRegistry() = default;

FeatureRegistry *FeatureRegistry::instance()
{
    return Services::instanceOf<FeatureRegistry>([] { return new FeatureRegistry; });
}

void FeatureRegistry::add(FeatureEntry entry)
{
    const int id = entry.id;
    mEntries.insert_or_assign(id, std::move(entry));
}

void FeatureRegistry::remove(int id)
{
    mEntries.erase(id);
}

const FeatureEntry *FeatureRegistry::find(int id) const
{
    const auto found = mEntries.find(id);
    // The pointer leads into the map: it stays valid until this id is removed or cleared, and
    // add() with the same id overwrites what it shows.
    return found == mEntries.end() ? nullptr : &found->second;
}

void FeatureRegistry::clear()
{
    mEntries.clear();
    mInterfaces.clear();
}
