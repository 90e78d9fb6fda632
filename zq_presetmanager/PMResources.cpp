#include "PMResources.h"

// The module's own catalogue, generated from zq_presetmanager/resources by the build.
#include "PMData.h"

namespace PMResources
{
namespace
{
    const void* findResource (const juce::String& entryName, int& size)
    {
        size = 0;
        return PMData::getNamedResource (entryName.toRawUTF8(), size);
    }

    juce::Typeface::Ptr makeTypeface (const char* entryName)
    {
        int size = 0;
        const auto* data = findResource (entryName, size);

        if (data == nullptr || size <= 0)
            return nullptr;

        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }
}

juce::Image image (const char* name)
{
    int size = 0;
    const auto* data = findResource (juce::String (name) + "_png", size);

    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageCache::getFromMemory (data, size);
}

// Made once and kept until the framework shuts down (createSystemTypefaceFor registers a new face
// on every call); freed with the framework's other shared objects, so no face outlives it.
struct Faces final : public juce::DeletedAtShutdown
{
    Faces()
        : regular (makeTypeface ("overpassregular_otf")),
          semiBold (makeTypeface ("overpasssemibold_otf"))
    {
    }

    ~Faces() override { clearSingletonInstance(); }

    juce::Typeface::Ptr regular, semiBold;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Faces)
};

JUCE_IMPLEMENT_SINGLETON (Faces)

juce::Typeface::Ptr regularTypeface()
{
    return Faces::getInstance()->regular;
}

juce::Typeface::Ptr semiBoldTypeface()
{
    return Faces::getInstance()->semiBold;
}

juce::Font regularFont (float height)
{
    if (auto face = regularTypeface())
        return juce::Font (face).withHeight (height);

    return juce::Font (height);
}

juce::Font semiBoldFont (float height)
{
    if (auto face = semiBoldTypeface())
        return juce::Font (face).withHeight (height);

    return juce::Font (height);
}
}
