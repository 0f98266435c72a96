// Data files (static captures .ads/.uat, dynamic logs .ads and their .rep copies): data
// lines stored through the data-line scramble, then a plain trailer of bracketed sections
// in the key form of varnel.cfg.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"

namespace varnel {

// The data-line scramble: its own inverse. NUL, CR, LF and 0x1A stay as they are; every
// other byte below 0x80 becomes a high byte, "[", "]" and "=" among them a byte that is
// undefined in Windows-1252 (0x8D, 0x8F, 0x81). So no scrambled line of program text can
// hold a bracket or an equals sign, and none reads as a header or a key.
char scramble_data_byte(char c);
// Every byte except CR and LF through the scramble, in place.
void scramble_data_text(std::string& text);

// Static captures carry the position reference; dynamic logs the military flag, flight
// ID and tail number.
enum class TrailerKind { Static, Dynamic };

// The trailer of the records in memory, beginning with the two line feeds that end the
// data; lines end in CR LF.
std::string data_file_trailer(TrailerKind kind);

// The summary part of a setup file: the trailer's sections without the test date and
// time and the dynamic keys, position reference included; lines end in CR LF.
std::string setup_summary_text();
// Section (varnel.cfg numbering) of a header of those sections, -1 for any other; setup
// selects the setup file's set of headers and keys instead of the trailers'.
int record_section_of_header(std::string_view header, bool setup);
// Stores the value of a key of that section; an empty value empties the value held.
// False when the section has no such key.
bool store_record_key(int section, std::string_view key, std::string_view value, bool setup);

// A producer's text (lines ended by LF) as stored: each line scrambled and ended by CR LF,
// then the trailer. A CR of the text stays as it is, also one just before an LF (a reply's
// own line end, which the UAT reader needs), so "x\r\n" is stored as x CR CR LF.
std::string data_file_content(std::string_view text, TrailerKind kind);

// Reads the trailer of a data file into memory. Only the keys a trailer carries are taken
// (aircraft summary, military flag, flight ID, tail number, instrument identities,
// position reference; its test date and time are no keys of this reader and leave the
// ones in memory as they are); a key with an empty value empties the value held, so
// nothing of an earlier file stays. Results as read_config_file: the OR of the varnel.cfg
// section numbers plus one of the key lines met, or -1 missing, -2 no file information,
// -3 cannot be opened.
int32_t read_data_file_trailer(const char* path);

// Writes a new data file as sys::rewrite_file writes it. False when it could not be
// written (the file at path is then unchanged).
bool write_data_file(const std::string& path, std::string_view text, TrailerKind kind);

// Copies the data lines of source (lines of any length, still scrambled) into target with
// a new trailer of the given kind. Lines of the old trailer are dropped; its "Test Date="
// and "Test Time=" lines give test_date and test_time (both emptied first). Target is
// replaced atomically and may be source itself.
enum class CopyResult {
  Done,
  SourceUnreadable,  // nothing written
  NotDynamic,        // require_dynamic and the source's trailer is not the dynamic kind
  WriteFailed,       // target unchanged
};
// why (when given) gets the rewrite's result, the reason of a WriteFailed.
CopyResult copy_data_file(const std::string& source, const std::string& target, TrailerKind kind,
                          bool require_dynamic = false, sys::FileResult* why = nullptr);

}  // namespace varnel
