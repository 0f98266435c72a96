/*
 * Passes the test-system library's operator calls to the panel toolkit's popups, one toolkit call
 * each, copying the request fields across and the results back.
 */
#include "tools/testsys_operator/testsys_operator.h"

#include "platform/ui/ui.h"

namespace varnel::testsys_operator {

void ToolkitOperator::message(std::string_view title, std::string_view text) { ui::message_popup(title, text); }

int ToolkitOperator::ask(quorvin::testsys::Question& question) {
  ui::GenericPopup popup;
  popup.title = question.title;
  popup.message = question.message;
  for (int i = 0; i < 3; ++i) popup.buttons[i] = question.buttons[i];
  popup.enter_button = question.enter_button;
  popup.escape_button = question.escape_button;
  popup.active_button = question.active_button;
  popup.entry_length = question.entry_length;
  const int button = ui::generic_popup(popup);
  // The typed entry is written back into question, so the caller reads it there after the returned
  // button.
  question.entry = popup.entry;
  return button;
}

bool ToolkitOperator::select_file(const quorvin::testsys::FileRequest& request, std::string& path) {
  ui::FileSelect select;
  select.title = request.title;
  select.start_folder = request.start_folder;
  select.default_pattern = request.default_pattern;
  select.type_list = request.type_list;
  select.restrict_extension = request.restrict_extension;
  select.allow_cancel = request.allow_cancel;
  // Only a selected existing file gives true; any other popup result gives false.
  return ui::file_select_popup(select, path) == ui::kFileSelectExisting;
}

void ToolkitOperator::process_events() { ui::process_system_events(); }

void ToolkitOperator::beep() { ui::beep(); }

}  // namespace varnel::testsys_operator
