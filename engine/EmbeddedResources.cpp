#include "EmbeddedResources.h"

#include "EmbeddedData.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

uint32_t EmbeddedResources::hashName (const char* name) noexcept
{
    uint32_t h = 0;

    if (name != nullptr)
        for (auto* p = name; *p != 0; ++p)
            h = 31u * h + (uint32_t) (int32_t) (signed char) *p;

    return h;
}

int EmbeddedResources::getNumEntries() noexcept
{
    return EmbeddedData::namedResourceListSize;
}

const char* EmbeddedResources::getEntryName (int index) noexcept
{
    if (index < 0 || index >= EmbeddedData::namedResourceListSize)
        return nullptr;

    return EmbeddedData::namedResourceList[index];
}

namespace
{
    // Hash of every entry name with the entry's index, sorted by hash, built once.
    const std::vector<std::pair<uint32_t, int>>& hashIndex()
    {
        static const std::vector<std::pair<uint32_t, int>> table = []
        {
            std::vector<std::pair<uint32_t, int>> t;
            t.reserve ((size_t) EmbeddedData::namedResourceListSize);

            for (int i = 0; i < EmbeddedData::namedResourceListSize; ++i)
                t.emplace_back (EmbeddedResources::hashName (EmbeddedData::namedResourceList[i]), i);

            std::sort (t.begin(), t.end());
            return t;
        }();

        return table;
    }
}

const char* BinaryData::getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;

    if (resourceNameUTF8 == nullptr || *resourceNameUTF8 == 0)
        return nullptr;

    const auto hash = EmbeddedResources::hashName (resourceNameUTF8);
    const auto& table = hashIndex();
    const auto it = std::lower_bound (table.begin(), table.end(), std::make_pair (hash, 0));

    // The hash picks the candidate; the name must then match exactly, so that a different name that
    // happens to share the hash never returns someone else's data.
    if (it == table.end() || it->first != hash)
        return nullptr;

    if (std::strcmp (EmbeddedData::namedResourceList[it->second], resourceNameUTF8) != 0)
        return nullptr;

    int size = 0;
    const char* data = EmbeddedData::getNamedResource (resourceNameUTF8, size);

    if (data == nullptr || size < 0)
        return nullptr;

    dataSizeInBytes = size;
    return data;
}
