// The image button lives with the drop-down face and the click catcher.
#pragma once

#include "widgets/Buttons.h"
