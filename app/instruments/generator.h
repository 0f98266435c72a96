// Moved: the generator's wrapper and the run flags are in generator/pellam_gen.h.
#pragma once

#include "app/instruments/generator/pellam_gen.h"
