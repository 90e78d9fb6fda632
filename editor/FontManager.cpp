/*
 * Keeps one shared fonts holder alive for as long as any window is open, using a plain retain
 * count. The first retain creates the holder and the last matching release deletes it. instance()
 * returns the current pointer without changing the count.
 */
#include "FontManager.h"

#include "EmbeddedData.h"

int __fmgr2_retain_count = 0;
FontManager* __fmgr2_instance = nullptr;

juce::Typeface::Ptr FontManager::overpassRegular()
{
    return juce::Typeface::createSystemTypefaceFor (EmbeddedData::overpassregular_otf,
                                                    (size_t) EmbeddedData::overpassregular_otfSize);
}

juce::Typeface::Ptr FontManager::rubikRegular()
{
    return juce::Typeface::createSystemTypefaceFor (EmbeddedData::RubikRegular_ttf,
                                                    (size_t) EmbeddedData::RubikRegular_ttfSize);
}

FontManager::FontManager()
    : mainFont (overpassRegular()), labelFont (rubikRegular())
{
    mainFont.setHeight (14.0f);
    labelFont.setHeight (14.0f);
}

void FontManager::retain()
{
    ++__fmgr2_retain_count;

    if (__fmgr2_instance == nullptr)
        __fmgr2_instance = new FontManager();
}

void FontManager::release()
{
    // An unmatched extra release leaves the count at zero rather than driving it negative.
    if (__fmgr2_retain_count > 0)
        --__fmgr2_retain_count;

    // With two windows open, the first release leaves the count at 1 and keeps the holder; the
    // second brings it to 0 and deletes it.
    if (__fmgr2_retain_count == 0 && __fmgr2_instance != nullptr)
    {
        delete __fmgr2_instance;
        __fmgr2_instance = nullptr;
    }
}

FontManager* FontManager::instance() noexcept
{
    return __fmgr2_instance;
}
