// The fonts every window shares, held for a test's scope as an open window holds them.
#pragma once

#include "FontManager.h"

namespace TestSupport
{
    struct SharedFonts
    {
        SharedFonts() { FontManager::retain(); }
        ~SharedFonts() { FontManager::release(); }

        SharedFonts (const SharedFonts&) = delete;
        SharedFonts& operator= (const SharedFonts&) = delete;
    };
}
