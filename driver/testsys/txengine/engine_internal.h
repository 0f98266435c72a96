// Shared steps of the engine's parts.
#pragma once

#include <cstdint>

#include "driver/testsys/txengine/txengine.h"

namespace quorvin::testsys::txengine {

// Adds a loaded module id to gTXLoadedModules once; -1 (shown) when no node can be made.
int32_t remember_module(int32_t id);
// Clears every function address and module id into the module in every record.
void forget_module(int32_t id);
// Clears the resolved addresses and module ids of a test whose code names changed.
void forget_code(TXTest* test);
// A new record with the defaults and copies of the eight texts; -1 or -4 (shown) else.
int32_t create_test(const char* const texts[8], TXTest** out);
void release_test(TXTest* test);
// Replaces a text field with a copy (null stays null); false when the copy failed (the
// field is then null).
bool replace_text(char*& field, const char* text);

}  // namespace quorvin::testsys::txengine
