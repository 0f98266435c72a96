// The report copy of an analysed dynamic log.
#pragma once

namespace varnel {

// Copies the data lines of adsb_file_path beside it under the extension .rep, with a new
// dynamic trailer: the summary form as it is now, the source's own test date and time,
// the instruments' serial numbers and calibration dates. The copy is made whole before it
// replaces an older .rep (the source itself when it is one) and then becomes the loaded
// file. A failed write shows the write-error popup once and leaves the old .rep and the
// loaded path as they were; no file loaded, an unreadable source or a path without an
// extension writes nothing.
void write_report_file();

}  // namespace varnel
