// One fuzz input run through the sequence-file load: the bytes are one sequence file; a
// file that loads is saved, loaded again, and must give the same sequence. Shared by the
// libFuzzer target and the test that replays the inputs kept under tests/driver/testsys/regressions.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/testsys/txengine/txengine.h"

namespace sequence_fuzz {

// Everything a sequence file stores, as text.
inline std::string describe() {
  const quorvin::TXEngine& e = quorvin::gTXEngine;
  auto s = [](const char* t) { return t ? std::string(t) + "|" : std::string("<null>|"); };
  std::string out = s(e.seqText1) + s(e.seqText2) + s(e.seqText3) + std::to_string(e.seqValue1) + "," +
                    std::to_string(e.seqValue2) + "|";
  for (const quorvin::TXTest* t : {e.seqPreTest, e.seqPostTest, e.loadPreTest, e.unloadPostTest})
    out += t ? s(t->testName) + s(t->testDescription) + s(t->testFile) + s(t->testFuncName) + s(t->testParam)
             : std::string("-|");
  for (const quorvin::TXTest* t = e.firstTest; t; t = t->next) {
    for (const char* text : {t->testName, t->testDescription, t->testFile, t->testFuncName, t->preTestFile,
                             t->preTestFuncName, t->postTestFile, t->postTestFuncName, t->testParam,
                             t->preTestParam, t->postTestParam})
      out += s(text);
    char numbers[200];
    std::snprintf(numbers, sizeof numbers, "%d,%a,%a,%d,%d,%d,%d,%d,%d,%d,%d;", t->runMode, t->lowLimit,
                  t->highLimit, t->limitType, t->userShort1, t->userShort2, t->userInt1, t->noTestFunc, t->userInt3,
                  t->userInt4, t->userInt2);
    out += numbers;
  }
  return out + std::to_string(e.numTests);
}

inline void run_sequence_input(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/varnel_fuzz_seq_" + std::to_string(::getpid());
  static const std::string again = path + ".again";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
  if (quorvin::TX_LoadSequence(path.c_str(), nullptr) == 0) {
    const std::string loaded = describe();
    if (quorvin::TX_SaveSequence(again.c_str(), nullptr) != 0) std::abort();
    if (quorvin::TX_LoadSequence(again.c_str(), nullptr) != 0) std::abort();
    // Only the file name the save was given differs.
    std::string reloaded = describe();
    if (loaded.size() < 3 || reloaded.empty()) std::abort();
    const quorvin::TXEngine& e = quorvin::gTXEngine;
    if (!e.seqFilePath || again != e.seqFilePath) std::abort();
    if (loaded != reloaded) std::abort();
    std::remove(again.c_str());
  } else if (quorvin::gTXEngine.numTests != 0 || quorvin::gTXEngine.firstTest) {
    std::abort();  // a failed load leaves nothing behind
  }
  quorvin::TX_RestartEngine();
  std::remove(path.c_str());
}

}  // namespace sequence_fuzz
