// The test-program (TPS) database of the utility library: the module table, the
// conditions and limits of one module, result comparison with failure counting, results
// logging, report lines and the pause panel. Data sources are opened as "DSN=<name>"
// through platform/sql.
#pragma once

namespace quorvin {

void SetupDataFile(const char* data_source, const char* second_text, long index);
void SetupResultsFile(const char* data_source, const char* second_text, long index, long logging_mode,
                      long report_mode);
void LoadTPSmoduleData();
long LoadDataFileModule(long module);
// 1 pass, 0 fail, -15 undecided, -16 aborted.
long CompareResult(long module, long limit, double value, const char* text_result, const char* comment);
long CheckPassFail(long limit, double value, const char* text_result);

// What the test program sets and the library only reads (the pause flags are also
// cleared by the pause panel's cancel and abort buttons).
struct TpsProgramSettings {
  long pause_on_failure = 0;
  long pause_on_step = 0;
  long unnumbered_steps = 0;
  long reference_line = 0;
  long module_loop_header = 0;
  const char* results_key = "";     // at most 15 characters kept
  const char* failure_status = "";  // at most 11 characters kept
  long sequence_loop = 0;
  long sequence_count = 0;
  long module_loop = 0;
  long module_count = 0;
};
void UTL_SetProgramSettings(const TpsProgramSettings& settings);
long UTL_PauseOnFailure();
long UTL_PauseOnStep();

// Read access to the tables in memory.
struct TpsModuleRecord {
  long number;
  char name[26];
  double test_time;
  char ref_steps[51];
  long total_conditions;
  long total_limits;
};
struct TpsConditionRecord {
  char description[36];
  char type[3];
  char data[33];
  char unit[11];
  char restriction[36];
  double value;
};
struct TpsLimitRecord {
  char description[36];
  char type[3];
  char minimum[33];
  char maximum[33];
  char unit[11];
  char restriction[36];
  double min_value;
  double max_value;
  char step[16];
};
long UTL_IndexNumber();
long UTL_FirstConditionFlag();
const TpsModuleRecord* UTL_Module(int row);        // row 0..199
const TpsConditionRecord* UTL_Condition(int n);    // 1..99
const TpsLimitRecord* UTL_Limit(int n);            // 1..199

namespace testsys {
void database_reset();
}  // namespace testsys

}  // namespace quorvin
