// One fuzz input run through the shell's file readers: the bytes are one file, read as
// varnel.cfg, as a data-file trailer, as a setup file and as an error log. Shared by the
// libFuzzer target and the test that replays the inputs kept under tests/app/core/regressions.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/config_file.h"
#include "app/core/data_file.h"
#include "app/core/error_log.h"
#include "app/core/setup_file.h"
#include "app/core/varnel.h"

namespace shell_fuzz {

inline void run_shell_input(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/varnel_fuzz_shell_" + std::to_string(::getpid());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
  varnel::abort_flag = 0;  // the error-log reader stops at once while it is set
  varnel::read_config_file(path.c_str());
  varnel::read_data_file_trailer(path.c_str());
  varnel::UserDefinedCells cells{};
  varnel::read_user_defined_values(path.c_str(), cells);
  varnel::read_error_log_file(path);
  std::remove(path.c_str());
}

}  // namespace shell_fuzz
