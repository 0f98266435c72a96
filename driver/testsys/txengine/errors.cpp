// The engine's error popups and its list of loaded external modules.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/testsys/operator.h"
#include "driver/testsys/txengine/engine_internal.h"
#include "driver/testsys/txengine/txengine.h"
#include "platform/sys/external_module.h"

namespace quorvin {

// Loaded module ids, newest first; remember_module adds to it and TX_UnloadAllExternalModules
// empties it.
TXModuleNode* gTXLoadedModules = nullptr;

namespace {

struct CodeText {
  int32_t code;
  const char* text;
};

// %1 and %2 are the texts, %d the numbers in order, %L the loader code's text.
const CodeText kEngineTexts[] = {
    {-1, "Out of Memory"},
    {-2, "No Tests"},
    {-3, "List Not Empty"},
    {-4, "Illegal Pointer"},
    {-5, "Clipboard Empty"},
    {-6, "No more tests"},
    {-7, "Pre or Post test missing, name unknown"},
    {-8, "Cannot add Pre or Post test %1.  Test %2 already exists"},
    {-9, "Test %1 (from %2) not verified"},
    {-10, "Pre Test %1 (from %2) not verified"},
    {-11, "Post Test %1 (from %2) not verified"},
    {-12, "Run Time Error in test %1 (in file %2)"},
    {-13, "Unable to verify test %1 in file %2\n(LoadExternalModule error: %L)"},
    {-14, "Unable to verify pre test %1 (in file %2)\n(LoadExternalModule error: %L)"},
    {-15, "Unable to verify post test %1 (in file %2)\n(LoadExternalModule error: %L)"},
    {-16, "Invalid Limit Specification for test %1"},
    {-17, "Invalid Test Module"},
    {-18, "Unable to open file %1"},
    {-19, "Error reading file"},
    {-20, "%1 is not a test executive file"},
    {-21, "Error writing to file"},
    {-22, "Sequence Pre-Test Failed"},
    {-23, "Sequence Post-Test Failed"},
    {-24, "Sequence-Load Pre-Test Failed"},
    {-25, "Sequence-Unload Post-Test Failed"},
    {-26, "Test number out of range %d (first test %d last test %d"},
    {-27, "Invalid Engine Info field or value"},
    {-28, "Run Time Error in pre test %1 (in file %2)"},
    {-29, "Run Time Error in post test %1 (in file %2)"},
    {-30, "Run Time Error in sequence pre test %1 (in file %2)"},
    {-31, "Run Time Error in sequence post test %1 (in file %2)"},
    {-32, "Run Time Error in load-sequence pre test %1 (in file %2)"},
    {-33, "Run Time Error in unload-sequence post test %1 (in file %2)"},
    {-34, "File version (%d) is greater than current version (%d))"},
    {-35, "Unable to verify test %1 in file %2\n(GetExternalModuleAddr error: %K)"},
    {-36, "Unable to verify pre test %1 (in file %2)\n(GetExternalModuleAddr error: %K)"},
    {-37, "Unable to verify post test %1 (in file %2)\n(GetExternalModuleAddr error: %K)"},
};

// Texts for the loader codes shown through %L; a code absent here, such as -3, gets
// TX_LoadErrorText's fallback text.
const CodeText kLoadTexts[] = {
    {-1, "out of memory"},
    {-2, "file not found"},
    {-4, "invalid file format"},
    {-6, "invalid path name"},
    {-7, "unknown file extension"},
    {-8, "cannot open file"},
    {-11, ".PTH file open error"},
    {-12, ".PTH file read error"},
    {-13, ".PTH file invalid contents"},
    {-14, "DLL header file contains a static function prototype"},
    {-15, "DLL function has an unsupported argument type."},
    {-16, "DLL has a variable argument function."},
    {-17, "DLL header contains a functions without a proper prototype."},
    {-18, "DLL function has an unsupported return type."},
    {-19, "A DLL function's argument or return type is a function pointer."},
    {-20, "A function in the DLL header file was not found in the DLL."},
    {-21, "Could not load the DLL."},
    {-22, "Could not find the DLL header file."},
    {-23, "Could not load the DLL header file (out of memory or the file is corrupted)."},
    {-24, "Syntax error in DLL header file."},
};

// Texts for the address lookup codes shown through %K.
const CodeText kLookupTexts[] = {
    {-1, "out of memory"},
    {-4, "invalid file format"},
    {-5, "undefined references"},
    {-8, "cannot open file"},
    {-9, "invalid module id"},
    {-10, "identifier not defined globally in module"},
};

// Linear search returning the first matching text, or null when the code is absent.
template <std::size_t N>
const char* find_text(const CodeText (&table)[N], int32_t code) {
  for (const CodeText& t : table)
    if (t.code == code) return t.text;
  return nullptr;
}

}  // namespace

const char* TX_LoadErrorText(int32_t code) {
  const char* t = find_text(kLoadTexts, code);
  return t ? t : "Error number out of range.";
}

const char* TX_LookupErrorText(int32_t code) {
  const char* t = find_text(kLookupTexts, code);
  return t ? t : "error number out of range";
}

// Builds the popup text from the code's format and returns the code, so a caller can show and
// return in one statement; an unknown code is shown as "Unknown Error" with its number.
int32_t TX_ReportEngineError(int32_t code, const char* s1, const char* s2, int32_t n1, int32_t n2, int32_t n3) {
  const char* format = find_text(kEngineTexts, code);
  std::string text;
  if (!format) {
    text = "Unknown Error " + std::to_string(code);
  } else {
    const int32_t numbers[] = {n1, n2, n3};
    int next_number = 0;
    for (const char* p = format; *p; ++p) {
      // A '%' that ends the format is copied as it is.
      if (p[0] != '%' || !p[1]) {
        text += *p;
        continue;
      }
      switch (*++p) {
        case '1': text += s1 ? s1 : "(null)"; break;
        case '2': text += s2 ? s2 : "(null)"; break;
        // Each %d takes the next number and any beyond the third repeats n3. Example: -26 with n1
        // = 5, n2 = 1, n3 = 3 gives "Test number out of range 5 (first test 1 last test 3".
        case 'd': text += std::to_string(numbers[next_number < 3 ? next_number++ : 2]); break;
        // %L and %K both decode n1, so for codes -13 to -15 and -35 to -37 n1 carries the loader
        // or lookup code.
        case 'L': text += TX_LoadErrorText(n1); break;
        case 'K': text += TX_LookupErrorText(n1); break;
        // An unknown letter is kept together with its '%'.
        default: text += '%', text += *p;
      }
    }
  }
  if (text.size() > 255) text.resize(255);
  // -34 alone is titled as a warning; every other code as an error.
  testsys::show_message(code == -34 ? "Engine Warning" : "Engine Error", text);
  return code;
}

// Each module is forgotten before it is unloaded. The first unload that fails shows -17 and
// returns at once, with the modules before it already unloaded and every node still in the list.
int32_t TX_UnloadAllExternalModules() {
  for (TXModuleNode* node = gTXLoadedModules; node; node = node->next) {
    // Nothing may keep an address into the module once it is gone.
    testsys::txengine::forget_module(node->moduleId);
    if (varnel::sys::unload_external_module(node->moduleId) != 0) return TX_ReportEngineError(-17);
  }
  // Reached only when every unload succeeded; the nodes are freed and the list is left empty.
  while (gTXLoadedModules) {
    TXModuleNode* next = gTXLoadedModules->next;
    std::free(gTXLoadedModules);
    gTXLoadedModules = next;
  }
  return 0;
}

namespace testsys::txengine {

// A module already listed is not added again and gives 0; a new node goes at the head.
int32_t remember_module(int32_t id) {
  for (TXModuleNode* node = gTXLoadedModules; node; node = node->next)
    if (node->moduleId == id) return 0;
  auto* node = static_cast<TXModuleNode*>(std::malloc(sizeof(TXModuleNode)));
  if (!node) return TX_ReportEngineError(-1);
  node->moduleId = id;
  node->next = gTXLoadedModules;
  gTXLoadedModules = node;
  return 0;
}

}  // namespace testsys::txengine

}  // namespace quorvin
