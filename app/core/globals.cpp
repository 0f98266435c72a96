/*
 * Defines the shared flags and state: abort_flag starts at 1, the other flags at zero, and the
 * three data file paths start as "None".
 */
#include "app/core/varnel.h"

namespace varnel {

int32_t abort_flag = 1;
int32_t mode_switch_flag = 0;
int32_t comm_debug_enabled = 0;
int32_t setup_cancel_flag = 0;
int32_t sequence_stop_flag = 0;
int32_t last_status = 0;

char adsb_file_path[kPathSize] = "None";
char nmea_file_path[kPathSize] = "None";
char uat_file_path[kPathSize] = "None";

ProgressState progress_state = {};

double test_elapsed_seconds = 0.0;

}  // namespace varnel
