// Test-program utilities ("utility1.lib"): waits and warm-up that keep the operator's
// panels alive, the failure and test counters with the module verdict, the operator
// message panel, the report buffer, the diagnostic message, date differences and the two
// checks of the test-unit adapter (TUA) through the multimeter and switch layers.
// The test-program database and result comparison of the same library: database.h.
#pragma once

namespace quorvin {

// Utility status codes (GetUTL1ErrorString gives their texts).
inline constexpr long kUtlDelayAbove900 = -1;
inline constexpr long kUtlDelayNotPositive = -2;
inline constexpr long kUtlModuleBelow1 = -3;
inline constexpr long kUtlModuleAbove9999 = -4;
inline constexpr long kUtlBadFailureControl = -5;
inline constexpr long kUtlExcessiveFailures = -6;
inline constexpr long kUtlIndexNotFound = -7;
inline constexpr long kUtlModuleNotFound = -8;
inline constexpr long kUtlNoRecordToLock = -10;
inline constexpr long kUtlModuleNumberLow = -13;
inline constexpr long kUtlModuleNumberHigh = -14;
inline constexpr long kUtlInvalidEvaluation = -15;
inline constexpr long kUtlAborted = -16;
inline constexpr long kUtlWarmUpBypassed = -17;
inline constexpr long kUtlWarmUpAbove30 = -18;
inline constexpr long kUtlWarmUpBelowMinimum = -19;
inline constexpr long kUtlBadAbortValue = -20;
inline constexpr long kUtlBadTestControl = -21;
inline constexpr long kUtlExcessiveTests = -22;
inline constexpr long kUtlFirstDateInvalid = -23;
inline constexpr long kUtlSecondDateInvalid = -24;

// The library's software part number, its revision text and its panel file.
inline constexpr char kUtilitySoftwarePartNumber[] = "20-0917-01";
inline constexpr char kUtilityRevision[] = "20-0917-01, Rev 3.3";
inline constexpr char kUtilityPanelFile[] = "20091701.uir";
inline constexpr char kUtilityFallbackFolder[] = "c:\\ate\\library\\";

// Panels and controls of the utility panel file.
inline constexpr int kMessagePanel = 1;   // operator message
inline constexpr int kPausePanel = 2;     // pause on step or failure
inline constexpr int kWarmUpPanel = 3;    // warm-up countdown
enum MessagePanelControl { MSG_YES = 2, MSG_NO = 3, MSG_CONTINUE = 4, MSG_ENTRY = 5, MSG_TEXT = 6,
                           MSG_REQUIRED = 7, MSG_FRAME = 8 };
enum PausePanelControl { PAUSE_CONTINUE = 2, PAUSE_ABORT = 4, PAUSE_CANCEL = 5, PAUSE_INFO = 6,
                         PAUSE_MESSAGE = 8 };
enum WarmUpPanelControl { WARMUP_REMAINING = 2, WARMUP_BYPASS = 3, WARMUP_PERIOD = 4, WARMUP_STATUS = 5 };

long _utility1_entry_point(char* module_name);
long _utility1_revisionQuery(char* revision);
const char* GetUTL1ErrorString(long code);

long WarmUpTime(double minutes);
long WaitTime(double seconds);
long FailureCounter(long control);
long TestCounter(long control);
long ModuleStatus();
long OperatorAlert(long count);
// The answer: "YES", "NO", "PASS", "FAIL", "CONTINUE", the operator's entry or "ABORTED".
const char* OperatorMessage(const char* title, const char* message, long button_mode, long entry_mode,
                            long large_text);
long WarmUpPanelCallback(int panel, int control, int event, void* callback_data, int event_data1,
                         int event_data2);
long PausePanelCallback(int panel, int control, int event, void* callback_data, int event_data1,
                        int event_data2);
long SetDiagnosticMsg(const char* text);
long TPSWriteToBuffer(const char* text);
long CompareDates(const char* first_date, const char* second_date, long* days);
long FindMod(const char* identifier);
void TUA_IdentCheck(const char* point_a1, const char* point_b1, const char* point_a2, const char* point_b2);
void TUA_ModLevel(const char* point_a1, const char* point_b1, const char* point_a2, const char* point_b2,
                  long offset);

// What the test program reads and sets (the library itself never sets these).
long UTL_FailureCount();
long UTL_TestCount();
long UTL_ModuleStatusCode();
double UTL_RemainingWait();
const char* UTL_DiagnosticMsg();
long UTL_ReportLineCount();
const char* UTL_ReportLine(long index);  // nullptr outside 0..count-1
// Installed-MOD flags of the last TUA_ModLevel, index 0..10.
long UTL_InstalledMod(int index);
void UTL_SetPanelFolder(const char* base_folder, const char* subfolder);
void UTL_SetTuaIdent(float kilo_ohms);
void UTL_SetRequiredMods(const char* list);      // at most 80 characters kept
void UTL_SetModIdentifier(int index, const char* identifier);  // index 0..98, 3 characters kept

namespace testsys {
// Back to the state at load (tests).
void utility_reset();
}  // namespace testsys

}  // namespace quorvin
