// The program's entry points into the driver library, bound by name at start-up.
#pragma once

#include <cstddef>
#include <string>

#include "driver/api/Quorvin2.h"
#include "platform/sys/shared_library.h"

namespace varnel {

inline constexpr char kDriverLibraryFile[] = "libQuorvin2.so";

// The exports write into the caller's buffers without a size: this is the room they may fill.
inline constexpr int kHistoryRecords = 10;
inline constexpr std::size_t kHistoryMessagesSize = 512;  // ten messages of up to 49 digits, nine ";"
inline constexpr std::size_t kHistoryTimesSize = 200;     // ten times of up to 19 characters, nine ";"
inline constexpr std::size_t kAddressTextSize = 40;       // the address of a converted reply

// The outputs of one squitter history read.
struct HistoryOutputs {
  unsigned long counts[kHistoryRecords] = {};
  short channels[kHistoryRecords] = {}, types[kHistoryRecords] = {};
  char messages[kHistoryMessagesSize] = "";
  char times[kHistoryTimesSize] = "";
};

// The bound exports, in binding order, each with the type the library's header declares.
#define VARNEL_DRIVER_EXPORTS(T)               \
  T(Quorvin2_Parse_MS_MB_Field_GICB)           \
  T(Quorvin2_Set_SurfacePos_Reference)         \
  T(Quorvin2_AdsbO_Meas_History_State)         \
  T(Quorvin2_read_AdsbO_Meas_HistoryType)      \
  T(Quorvin2_init)                             \
  T(Quorvin2_init_Serial_Variables)            \
  T(Quorvin2_inst)                             \
  T(Quorvin2_close)                            \
  T(Quorvin2_ADS_B_Convert_Raw_To_Fields)      \
  T(Quorvin2_Sys_Comm_Buffer_Rst)              \
  T(Quorvin2_Inst_Port)                        \
  T(Quorvin2_Meas_Pulse_Power)                 \
  T(Quorvin2_Meas_Channel)                     \
  T(Quorvin2_AdsbO_Meas_History_Sync)          \
  T(Quorvin2_Meas_MinMaxReset)                 \
  T(Quorvin2_writeInstrData)                   \
  T(Quorvin2_readInstrData)                    \
  T(Quorvin2_read_IDN)                         \
  T(Quorvin2_reset)                            \
  T(Quorvin2_Inst_Direct_Top)                  \
  T(Quorvin2_Inst_Direct_Btm)                  \
  T(Quorvin2_Inst_Antenna_Top)                 \
  T(Quorvin2_Inst_Antenna_Btm)                 \
  T(Quorvin2_read_Inst_Direct)                 \
  T(Quorvin2_read_Inst_Antenna)

inline constexpr int kBoundExportCount = 25;

struct DriverEntryPoints {
  decltype(&_quorvin2_entry_point) entry_point = nullptr;
#define VARNEL_TYPED(name) decltype(&::name) name = nullptr;
  VARNEL_DRIVER_EXPORTS(VARNEL_TYPED)
#undef VARNEL_TYPED
};

extern DriverEntryPoints driver;

// Loads the driver library and binds the module marker and the 25 exports; on failure the
// message names the library or the missing export and no entry point is set.
sys::BindResult bind_driver_library(sys::SharedLibrary& lib, const std::string& file_name = kDriverLibraryFile);

}  // namespace varnel
