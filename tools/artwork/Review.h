// Drawing one picture of the table, and the review sheets (not shipped): a contact sheet of every
// picture at 1x and 2x on its background, and composites of the five pages with the widgets placed
// where the window puts them.
#pragma once

#include "Table.h"

namespace Art
{
juce::Image renderPicture (const Row& row, int scale);
bool writeReview (const juce::File& dir);
}
