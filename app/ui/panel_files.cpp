/*
 * Registers the eight panel files with the toolkit in a fixed order and returns the first negative
 * status at once; files after a refused one are not attempted, and earlier ones are not undone
 * here.
 */
#include "app/ui/panel_files.h"

#include "platform/ui/ui.h"

namespace varnel {

int register_panel_files() {
  for (const ui::PanelFile* file : {&kVarnelUirFile, &kDataUirFile, &kReportUirFile, &kInstrumentUirFile,
                                    &kDynamicMainUirFile, &kDynamicInstrumentUirFile, &kDynamicLatencyUirFile,
                                    &kDynamicReportUirFile}) {
    const int status = ui::register_panel_file(*file);
    if (status < 0) return status;
  }
  return 0;
}

}  // namespace varnel
