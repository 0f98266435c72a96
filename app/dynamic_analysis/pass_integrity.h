// Pass 2 of the compliance test: integrity and accuracy categories.
#pragma once

namespace varnel {

enum IntegrityCategory { kIntegrityNic, kIntegrityNacp, kIntegrityNacv, kIntegritySil, kIntegritySda, kIntegrityCategories };

// Running statistics of one category's judged values; min starts at 99.
struct IntegrityStat {
  double sum = 0.0;
  double min = 99.0;
  double max = 0.0;
  double count = 0.0;
};
// Filled by the pass, kept until its next run: the summary pass reads sum and count.
extern IntegrityStat integrity_statistics[kIntegrityCategories];

// Judges NIC (airborne position), NACp, SIL, SDA (operational status) and NACv (airborne
// velocity) against their minimums and change intervals: PG4_TBL2 (% Fail, Max dT, MCF)
// and PG4_TBL3 (average, minimum, maximum) of REP_PG4, flag rows 9 to 13. A PassFunction.
const char* check_integrity_accuracy(const char* path, int start_line, int end_line, int stop_line);

}  // namespace varnel
