#include "platform/io/rs232.h"

namespace varnel::io::rs232 {
int open_com_config(int, const char*, long, int, int, int, int, int) { return kRs232UnknownError; }
int close_com(int) { return kRs232UnknownError; }
int com_write(int, const void*, int) { return kRs232UnknownError; }
int com_write_byte(int, int) { return kRs232UnknownError; }
int com_read(int, void*, int) { return kRs232UnknownError; }
int flush_in_queue(int) { return kRs232UnknownError; }
int set_com_time(int, double) { return kRs232UnknownError; }
int last_error() { return 0; }
const char* error_text(int) { return ""; }
}  // namespace varnel::io::rs232
