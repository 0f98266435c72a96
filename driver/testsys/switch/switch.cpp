#include "driver/testsys/switch/switch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/testsys/abort_flag.h"
#include "driver/testsys/bounded_database.h"
#include "driver/testsys/operator.h"
#include "driver/testsys/slot_texts.h"
#include "driver/testsys/switch/cards.h"
#include "driver/testsys/switch/driver_template.h"
#include "driver/testsys/switch/relays.h"
#include "platform/sql/sql.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"

namespace quorvin {

namespace {

constexpr const char* kRevision = "41-2908-01, Rev. 1.8:";
constexpr int kMaxRows = 32767;  // row numbers are 16-bit

enum TypeCode { kNotInstalled = 0, kPiu, kEru, kAiu, k7517, k7294, k7821, kSimulated };
constexpr const char* kTypeTable[] = {"NOT INSTALLED", "PIU", "ERU", "AIU", "7517", "7294", "7821", "SIMULATED"};

// Cards by their index in card_bus_address and card_port_open.
enum Card { kCard7517 = 0, kCard7294, kCard7821 };

// One driver behind a type code; a card has Config and Done and an index.
struct SwitchDriver {
  Status (*state)(double relay, short state);
  Status (*reset)(long session);
  Status (*status)(short index, short* states);
  Status (*self_test)();
  Status (*error_query)();
  Status (*error_message)(long session, Status status, char* message);
  Status (*revision)(long session, char* driver_revision, char* instrument_revision);
  Status (*close)(long session);
  Status (*config)();
  Status (*done)();
  int card;  // -1 for a relay unit
};

#define QUORVIN_UNIT_ROW(P)                                                                          \
  SwitchDriver {                                                                                     \
    [](double r, short s) { return P##State(r, static_cast<unsigned short>(s)); }, P##reset, P##Status, \
        P##selfTest, P##errorQuery, P##errorMessage, P##revisionQuery, P##close, nullptr, nullptr, -1 \
  }
#define QUORVIN_CARD_ROW(P, C)                                                                        \
  SwitchDriver {                                                                                      \
    P##State, [](long) { return P##reset(); }, P##Status, P##selfTest, P##errorQuery, P##errorMessage, \
        P##revisionQuery, P##close, P##Config, P##Done, C                                            \
  }

const SwitchDriver kDrivers[] = {
    {},  // NOT INSTALLED
    QUORVIN_UNIT_ROW(PiuRelay_),
    QUORVIN_UNIT_ROW(EruRelay_),
    QUORVIN_UNIT_ROW(AiuRelay_),
    QUORVIN_CARD_ROW(Sw7517_, kCard7517),
    QUORVIN_CARD_ROW(Sw7294_, kCard7294),
    QUORVIN_CARD_ROW(Sw7821_, kCard7821),
};
#undef QUORVIN_UNIT_ROW
#undef QUORVIN_CARD_ROW
const SwitchDriver* driver_of(long code) { return code >= kPiu && code <= k7821 ? &kDrivers[code] : nullptr; }

struct SwitchSlot {
  testsys::SlotTexts<64> texts;
  long row_count = 0;
  long type_code = -1;
  int first = 0;
  int last = -1;
  long session = 0;
  // Row of each (point A, point B) pair of the switch's rows, the first in map order.
  std::unordered_map<std::string, int> index;
};

struct ConnectionRow {
  char card_type[11];
  char relay[16];
  char point_a[16];
  char column4[16];
  char point_b[16];
  char column6[16];
  char open_group[6];
  char close_group[6];
  int state;
  short sw;  // the switch whose map gave the row
};

struct MapFileEntry {
  const char* file;
  const char* map_type;
};
constexpr MapFileEntry kMapFiles[] = {
    {"map_piu.mdb", "PIU"},    {"map_eru.mdb", "ERU"},     {"map_7517.mdb", "7517"},   {"map_7294.mdb", "7294"},
    {"map_7821.mdb", "7821"},  {"map_419C.mdb", "419C"},   {"map_aiu.mdb", "AIU"},     {"map_cds.mdb", "CDS"},
    {"map_gpu1.mdb", "GPSU1"}, {"map_gpu2.mdb", "GPSU2"},  {"map_rfu1.mdb", "RFSU1"},  {"map_rfu2.mdb", "RFSU2"},
    {"map_rdu1.mdb", "RDSU1"}, {"map_rdu2.mdb", "RDSU2"},  {"map_vxi1.mdb", "VXI1"},   {"map_vxi2.mdb", "VXI2"},
    {"map_vxi3.mdb", "VXI3"},
};
constexpr int kMapCount = sizeof kMapFiles / sizeof kMapFiles[0];

SwitchSlot g_slots[5];
std::vector<ConnectionRow> g_table;
short g_card_bus_address[3] = {0, 0, 0};
bool g_card_port_open[3] = {false, false, false};

bool valid_switch(short sw) { return sw >= 1 && sw <= 5; }
SwitchSlot& slot_of(short sw) { return g_slots[sw - 1]; }

// The driver of a row by its own card type (exact for the units and the 7517, by the first
// four characters for the other cards), or kNotInstalled for none.
TypeCode row_driver(const ConnectionRow& row, bool with_7517) {
  if (std::strcmp(row.card_type, "PIU") == 0) return kPiu;
  if (std::strcmp(row.card_type, "ERU") == 0) return kEru;
  if (with_7517 && std::strcmp(row.card_type, "7517") == 0) return k7517;
  if (std::strncmp(row.card_type, "7294", 4) == 0) return k7294;
  if (std::strncmp(row.card_type, "7821", 4) == 0) return k7821;
  return kNotInstalled;
}

bool row_of_simulated(const ConnectionRow& row) {
  return valid_switch(row.sw) && slot_of(row.sw).type_code == kSimulated;
}

// Configures a card's port once per switching call.
Status claim(const SwitchDriver& d) {
  if (d.card < 0 || g_card_port_open[d.card]) return 0;
  const Status s = d.config();
  if (s < 0) return s;
  g_card_port_open[d.card] = true;
  return 0;
}

double relay_number(const ConnectionRow& row) {
  char* end = nullptr;
  const double v = std::strtod(row.relay, &end);
  return end == row.relay ? 0.0 : v;
}

// Switches one row through the driver of code; on success the row records the state.
Status switch_row(ConnectionRow& row, TypeCode code, short state) {
  if (row_of_simulated(row)) {
    row.state = state;
    return 0;
  }
  const SwitchDriver& d = *driver_of(code);
  Status s = claim(d);
  if (s >= 0) s = d.state(relay_number(row), state);
  if (s == 0) row.state = state;
  return s;
}

std::string pair_key(const char* a, const char* b) { return std::string(a) + '\0' + b; }

// The row of (a, b), else of (b, a).
ConnectionRow* find_connection(short sw, const char* a, const char* b) {
  const SwitchSlot& s = slot_of(sw);
  if (!a || !b) return nullptr;
  for (const std::string& key : {pair_key(a, b), pair_key(b, a)}) {
    auto it = s.index.find(key);
    if (it != s.index.end()) return &g_table[static_cast<std::size_t>(it->second)];
  }
  return nullptr;
}

// What Switch_On, Switch_Off and Switch_State share. on: the open group is handled and
// the 7517 refuses (Switch_On); state: what the relay gets.
enum class Call { kOn, kOff, kState };

Status switch_connection(Call call, short sw, short state, const char* a, const char* b) {
  if (test_exec_abort_flag) return kSwitchAborted;
  if (!valid_switch(sw)) return kSwitchParameter1;
  ConnectionRow* row = find_connection(sw, a, b);
  if (!row) {
    char text[testsys::kMessage];
    std::snprintf(text, sizeof text, "Connection not found in Map File.\n   Sw #: %d\nCon #1: %s\nCon #2: %s\n", sw,
                  a ? a : "", b ? b : "");
    testsys::show_message("Switch Driver Error", text);
    return kSwitchNoConnection;
  }
  if (row->relay[0] == '\0') return kSwitchNoRelay;
  const double relay = relay_number(*row);
  Status result = 0;
  // Break before make: a group that did not open stops the call.
  if (row->open_group[0] && state == 1 && call != Call::kOff) result = Open_Group(row->open_group);
  if (result == 0 && row->close_group[0] && (state == 0 || state == 1))
    result = Close_Group(static_cast<unsigned short>(state), row->close_group);
  if (result == 0) {
    const long code = slot_of(sw).type_code;
    const SwitchDriver* d = driver_of(code);
    if (code == kSimulated) {
      result = 0;
    } else if (code == kNotInstalled) {
      result = kSwitchNotInstalled;
    } else if (!d || (code == k7517 && call == Call::kOn)) {
      result = kSwitchInvalidDevice;
    } else {
      result = claim(*d);
      if (result >= 0) result = d->state(relay, state);
    }
  }
  CloseOpenedPorts();
  // Switching a simulated switch off keeps what its row recorded (its groups still follow).
  const bool kept = call == Call::kOff && slot_of(sw).type_code == kSimulated;
  if (result == 0 && !kept) row->state = state;
  return result;
}

// The largest map file copied. The maps hold at most 32767 rows together, of eight
// columns of at most 10 + 5 x 15 + 2 x 5 = 95 characters: under 4 MB of values, which
// SQLite's pages, an index or two and the free pages of an edited file do not take near
// 64 MB. A larger file is no map (a sparse file can claim gigabytes on a few kilobytes of
// disk, and copying it would fill the work folder's).
constexpr off_t kMaxMapBytes = off_t{64} << 20;

// Copies a map to the work file through sys::rewrite_file (a whole copy renamed over the
// old one where the folder allows, else written in place). When both name the same file
// (the same path, or a link to it) the map already is the work file: truncating it to copy
// would wipe it. A copy stopped by an abort is told by load_aborted(), one stopped by the
// bound (a file that grew since its check, or one that claims no size, as /proc files do)
// fails with EFBIG.
varnel::sys::FileResult copy_file(const std::string& from, const std::string& to) {
  using varnel::sys::FileResult;
  const int in = varnel::sys::open_regular(from.c_str());
  if (in < 0) return varnel::sys::open_regular_failure(errno);
  struct stat source {};
  struct stat target {};
  if (::fstat(in, &source) == 0 && ::stat(to.c_str(), &target) == 0 && target.st_dev == source.st_dev &&
      target.st_ino == source.st_ino) {
    ::close(in);
    return {};
  }
  bool too_big = false;
  FileResult copied_file = varnel::sys::rewrite_file(to, [in, &too_big](std::FILE* out) {
    char buffer[65536];
    off_t copied = 0;
    for (;;) {
      if (AbortWatch::requested()) return false;
      if (copied > kMaxMapBytes) {
        too_big = true;
        return false;
      }
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n == 0) return true;
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) return false;
      copied += n;
    }
  }, varnel::sys::Sync::No);  // copied again at every load
  ::close(in);
  return too_big ? FileResult::failed(EFBIG) : copied_file;
}

// An abort requested while a map load runs stops it; a load begun with the flag set still
// loads, as every operation other than switching does.
bool load_aborted() { return AbortWatch::requested(); }

void load_error(const std::string& text) { testsys::show_message("MAP File Loading ERROR", text); }

void aborted_error(const char* file_name) {
  load_error(std::string("Loading Of MAP Data File ") + file_name + " Aborted.");
}

// A failed database call, or one an abort interrupted.
void database_error(const char* file_name) {
  if (load_aborted())
    aborted_error(file_name);
  else
    load_error(varnel::sql::last_error_text());
}

// Reads one map into the table for switch sw; false ends the whole load.
bool load_map(const char* file_name, const std::string& source, const std::string& work, const char* data_source,
              short sw) {
  namespace sql = varnel::sql;
  struct stat map_file {};
  if (::stat(source.c_str(), &map_file) == 0 && S_ISREG(map_file.st_mode) && map_file.st_size > kMaxMapBytes) {
    load_error("Cannot copy " + source + " to " + work + ": " + varnel::sys::refusal_text(EFBIG, kMaxMapBytes) + ".");
    return false;
  }

  if (const varnel::sys::FileResult copied = copy_file(source, work); !copied) {
    // The copy stops on an abort, which is then its reason.
    if (load_aborted())
      aborted_error(file_name);
    else
      load_error("Cannot copy " + source + " to " + work + ": " +
                 (copied.error() == EFBIG ? varnel::sys::refusal_text(EFBIG, kMaxMapBytes) : copied.reason()) + ".");
    return false;
  }
  // A map is a file from outside: its values short, its schema small and the reading
  // abortable; its Connection must be a stored table without computed columns (a view, a
  // virtual table or a generated column can compute without end).
  const int db = testsys::connect_bounded(data_source);
  if (db < 0) {
    database_error(file_name);
    return false;
  }
  const int check = sql::activate(db,
                                  "select count(*) from sqlite_master where type = 'table' and name = 'Connection' "
                                  "collate nocase and sql like 'CREATE TABLE %' and not exists (select 1 from "
                                  "pragma_table_xinfo('Connection') where hidden != 0)");
  char tables[16] = "";
  if (check < 0 || sql::bind_column(check, 1, tables, sizeof tables, nullptr) < 0 ||
      sql::fetch_next(check) != sql::kFetchRow) {
    database_error(file_name);
    sql::disconnect(db);
    return false;
  }
  sql::deactivate(check);
  if (std::strcmp(tables, "1") != 0) {
    load_error(std::string("Check Integrity Of MAP Data File: ") + file_name +
               "\n'Connection' Is Not A Stored Table Of The Map.");
    sql::disconnect(db);
    return false;
  }
  const int st = sql::activate(db, "select * from Connection");
  if (st < 0) {
    database_error(file_name);
    sql::disconnect(db);
    return false;
  }
  ConnectionRow row{};
  char* const columns[] = {row.card_type, row.relay, row.point_a, row.column4,
                           row.point_b,   row.column6, row.open_group, row.close_group};
  const std::size_t widths[] = {11, 16, 16, 16, 16, 16, 6, 6};
  long status[8] = {};
  for (int c = 0; c < 8; ++c) {
    if (sql::bind_column(st, c + 1, columns[c], widths[c], &status[c]) < 0) {
      database_error(file_name);
      sql::disconnect(db);
      return false;
    }
  }
  const int first = static_cast<int>(g_table.size());
  int fetched;
  while ((fetched = sql::fetch_next(st)) == sql::kFetchRow) {
    if (load_aborted()) {
      aborted_error(file_name);
      sql::disconnect(db);
      return false;
    }
    for (int c = 0; c < 8; ++c) {
      // A cut value is as bad as a missing one: two names cut alike would switch the wrong relay.
      if (status[c] == sql::kColumnNull || status[c] > static_cast<long>(widths[c]) - 1) {
        load_error(std::string("Check Integrity Of MAP Data File: ") + file_name +
                   "\nTruncated Data From 'Connections' Table Field!");
        sql::disconnect(db);
        return false;
      }
    }
    if (g_table.size() >= kMaxRows) {
      testsys::show_message("MAP Array Allocation ERROR",
                            std::string("The maps hold more than 32767 rows; ") + file_name + " is not loaded whole.");
      sql::disconnect(db);
      return false;
    }
    row.state = 0;
    row.sw = sw;
    g_table.push_back(row);
    const char* const cards[] = {"7517", "7294", "7821"};
    for (int c = 0; c < 3; ++c) {
      if (std::strncmp(row.card_type, cards[c], 4) == 0 && g_card_bus_address[c] == -99) {
        const char digit = row.card_type[5];
        if (digit >= '0' && digit <= '3') g_card_bus_address[c] = static_cast<short>(digit - '0');
      }
    }
  }
  if (fetched < 0) {
    database_error(file_name);
    sql::disconnect(db);
    return false;
  }
  sql::deactivate(st);
  sql::disconnect(db);
  SwitchSlot& s = slot_of(sw);
  s.first = first;
  s.last = static_cast<int>(g_table.size()) - 1;
  s.row_count = s.last - s.first + 1;
  s.index.clear();
  for (int i = s.first; i <= s.last; ++i) {
    const ConnectionRow& r = g_table[static_cast<std::size_t>(i)];
    s.index.emplace(pair_key(r.point_a, r.point_b), i);
  }
  return true;
}

}  // namespace

void _switch_entry_point(char* module_name) {
  if (module_name) std::strcpy(module_name, "switch.lib");
}

long SwTypeFromString(const char* type) {
  if (!type) return -1;
  for (long code = 0; code < 8; ++code)
    if (std::strcmp(type, kTypeTable[code]) == 0) return code;
  return -1;
}

Status Switch_init(short sw, const char* type, const char* part_number, const char* option, const char* bus,
                   const char* primary_address, const char* secondary_address) {
  if (!valid_switch(sw)) return kSwitchParameter1;
  SwitchSlot& s = slot_of(sw);
  s.session = 0;
  if (Status st = s.texts.assign(type, part_number, option, bus, primary_address, secondary_address)) return st;
  s.type_code = SwTypeFromString(s.texts.type);
  const std::string resource = s.texts.resource();
  Status st;
  switch (s.type_code) {
    case kPiu: st = PiuRelay_init(resource.c_str(), 0, 1, &s.session, 0); break;
    case kEru: st = EruRelay_init(resource.c_str(), 0, 0, &s.session, 0); break;
    case kAiu: st = AiuRelay_init(resource.c_str(), 0, 0, &s.session); break;
    case k7517:
    case k7294:
    case k7821: {
      const std::string card = std::string(s.texts.bus) + "::" + std::to_string(g_card_bus_address[driver_of(s.type_code)->card]);
      using Init = Status (*)(const char*, unsigned short, unsigned short, long*);
      const Init inits[] = {Sw7517_init, Sw7294_init, Sw7821_init};
      st = inits[driver_of(s.type_code)->card](card.c_str(), 0, 0, &s.session);
      break;
    }
    case kSimulated: return 0;
    case kNotInstalled: return kSwitchNotInstalled;
    default: return kSwitchInvalidDevice;
  }
  if (st < 0) s.session = 0;
  return st;
}

void Switch_Load_MapFile(const char* work_folder, const char* work_file, const char* map_folder,
                         const char* data_source) {
  if (!work_folder || !work_file || !map_folder || !data_source) return;
  for (short& address : g_card_bus_address) address = -99;
  g_table.clear();
  g_table.shrink_to_fit();
  short marked[kMapCount] = {};
  std::string chosen[kMapCount];
  for (short sw = 1; sw <= 5; ++sw) {
    SwitchSlot& s = slot_of(sw);
    s.first = 0;
    s.last = -1;
    s.index.clear();
    if (std::strcmp(s.texts.type, "SIMULATED") == 0) {
      testsys::FileRequest request;
      request.title = "Select Map File for Switch #" + std::to_string(sw);
      request.start_folder = map_folder;
      request.default_pattern = "map*.mdb";
      request.type_list = "*.mdb";
      request.restrict_extension = true;
      std::string path;
      struct stat st {};
      if (testsys::select_file(request, path) && ::stat(path.c_str(), &st) == 0) {
        // The operator's file, in the list's place of this switch.
        marked[sw - 1] = sw;
        chosen[sw - 1] = path;
      }
      continue;
    }
    for (int e = 0; e < kMapCount; ++e) {
      const std::string path = std::string(map_folder) + kMapFiles[e].file;
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0) {
        if (errno == EMFILE || errno == ENFILE)
          testsys::show_message("MAP File Loading ERROR",
                                "MAXIMUM NUMBER OF FILES OPEN!\n\nCLOSE SOME FILES AND TRY AGAIN.");
        continue;
      }
      if (std::strcmp(kMapFiles[e].map_type, s.texts.type) == 0) {
        marked[e] = sw;
        chosen[e] = path;
      }
    }
  }
  const std::string work = std::string(work_folder) + "/" + work_file;
  const AbortWatch watch;
  for (int e = 0; e < kMapCount; ++e) {
    if (!marked[e]) continue;
    if (!load_map(kMapFiles[e].file, chosen[e], work, data_source, marked[e])) {
      // The rows read so far stay, but no switch may reach them: a map that loaded
      // before the failure belongs to a set the operator must load again.
      for (SwitchSlot& s : g_slots) {
        s.first = 0;
        s.last = -1;
        s.index.clear();
      }
      return;
    }
  }
  for (SwitchSlot& s : g_slots) s.type_code = SwTypeFromString(s.texts.type);
}

Status Switch_On(short sw, const char* a, const char* b) { return switch_connection(Call::kOn, sw, 1, a, b); }
Status Switch_Off(short sw, const char* a, const char* b) { return switch_connection(Call::kOff, sw, 0, a, b); }
Status Switch_State(short sw, short state, const char* a, const char* b) {
  return switch_connection(Call::kState, sw, state, a, b);
}

Status Open_Group(const char* group) {
  if (!group) return 0;
  Status first_failure = 0;
  for (ConnectionRow& row : g_table) {
    if (std::strcmp(row.open_group, group) != 0 || row.state != 1) continue;
    const TypeCode code = row_driver(row, true);
    if (code == kNotInstalled) continue;
    const Status s = switch_row(row, code, 0);
    if (s != 0 && first_failure == 0) first_failure = s;
  }
  return first_failure;
}

Status Close_Group(unsigned short state, const char* group) {
  if (!group) return 0;
  Status first_failure = 0;
  for (ConnectionRow& row : g_table) {
    if (std::strcmp(row.close_group, group) != 0 || row.state == static_cast<int>(state)) continue;
    const TypeCode code = row_driver(row, false);
    if (code == kNotInstalled) continue;
    const Status s = switch_row(row, code, static_cast<short>(state));
    if (s != 0 && first_failure == 0) first_failure = s;
  }
  return first_failure;
}

Status CloseOpenedPorts() {
  for (TypeCode code : {k7517, k7294, k7821}) {
    const SwitchDriver& d = *driver_of(code);
    if (g_card_port_open[d.card]) {
      d.done();
      g_card_port_open[d.card] = false;
    }
  }
  return 0;
}

namespace {

// The common start of reset, close, status, self test and error query.
Status by_driver(short sw, bool session_needed, const SwitchDriver** d, SwitchSlot** slot) {
  if (!valid_switch(sw)) return kSwitchParameter1;
  SwitchSlot& s = slot_of(sw);
  *slot = &s;
  if (session_needed && s.session == 0 && s.type_code != kSimulated) return kSwitchNotInitialized;
  if (s.type_code == kSimulated) return 1;  // no driver, success
  if (s.type_code == kNotInstalled) return kSwitchNotInstalled;
  *d = driver_of(s.type_code);
  return *d ? 0 : kSwitchInvalidDevice;
}

}  // namespace

Status Switch_reset(short sw) {
  const SwitchDriver* d = nullptr;
  SwitchSlot* s = nullptr;
  Status st = by_driver(sw, true, &d, &s);
  if (st == 1) st = 0;
  else if (st == 0) st = d->reset(s->session);
  if (st == 0)
    for (int i = s->first; i <= s->last && i < static_cast<int>(g_table.size()); ++i)
      g_table[static_cast<std::size_t>(i)].state = 0;
  return st;
}

Status Switch_close(short sw) {
  const SwitchDriver* d = nullptr;
  SwitchSlot* s = nullptr;
  const Status st = by_driver(sw, true, &d, &s);
  if (st == 1) return 0;
  return st == 0 ? d->close(s->session) : st;
}

Status Switch_selfTest(short sw) {
  const SwitchDriver* d = nullptr;
  SwitchSlot* s = nullptr;
  const Status st = by_driver(sw, false, &d, &s);
  if (st == 1) return 0;
  return st == 0 ? d->self_test() : st;
}

Status Switch_errorQuery(short sw) {
  const SwitchDriver* d = nullptr;
  SwitchSlot* s = nullptr;
  const Status st = by_driver(sw, false, &d, &s);
  if (st == 1) return 0;
  return st == 0 ? d->error_query() : st;
}

Status Switch_Status(short sw, short index, short* states) {
  const SwitchDriver* d = nullptr;
  SwitchSlot* s = nullptr;
  const Status st = by_driver(sw, false, &d, &s);
  if (st == 1) return 0;
  return st == 0 ? d->status(index, states) : st;
}

Status Switch_errorMessage(short sw, Status status, char* message) {
  if (!message) return testsys::param_error(3);
  status = varnel::io::normalized_status(status);
  std::snprintf(message, testsys::kMessage, "%s", "Unknown Error Code.");
  static constexpr varnel::io::StatusText kTexts[] = {
      {kSwitchInvalidDevice, "Invalid Device Selected"},
      {kSwitchNotInstalled, "Device Not Installed"},
      {kSwitchParameter1, "Parameter 1 Out-Of-Range."},
      {-1006, "Parameter 2 Out-Of-Range."},
      {-1007, "Parameter 3 Out-Of-Range."},
      {-1008, "Parameter 4 Out-Of-Range."},
      {-1009, "Parameter 5 Out-Of-Range."},
      {-1010, "Parameter 6 Out Of-Range."},
      {-1011, "Parameter 7 Out-Of-Range."},
      {-1012, "Parameter 8 Out-Of-Range."},
      {kSwitchNotInitialized, "Instrument Not Initialized"},
  };
  if (testsys::layer_text(status, kTexts, message)) return 0;
  if (!valid_switch(sw)) return kSwitchInvalidDevice;
  const SwitchDriver* d = nullptr;
  SwitchSlot* s = nullptr;
  const Status st = by_driver(sw, false, &d, &s);
  if (st == 1) return 0;
  return st == 0 ? d->error_message(s->session, status, message) : st;
}

Status Switch_revisionQuery(short sw, char* driver_revision, char* instrument_revision) {
  if (!driver_revision || !instrument_revision) return testsys::param_error(2);
  const SwitchDriver* d = nullptr;
  SwitchSlot* s = nullptr;
  Status st = by_driver(sw, false, &d, &s);
  char driver_text[testsys::kMessage] = "SIMULATED";
  char instrument_text[testsys::kMessage] = "SIMULATED";
  if (st == 1) st = 0;
  else if (st == 0) st = d->revision(s->session, driver_text, instrument_text);
  else return st;
  testsys::layer_revisions(kRevision, driver_text, instrument_text, driver_revision, instrument_revision);
  return st;
}

Status Switch_initCleanUp(testsys::Session rm, testsys::Session* session, Status status) {
  return testsys::init_clean_up(rm, session, status);
}

namespace testsys {

void switch_reset_layer() {
  for (SwitchSlot& s : g_slots) s = SwitchSlot{};
  g_table.clear();
  for (short& a : g_card_bus_address) a = 0;
  for (bool& f : g_card_port_open) f = false;
}

int switch_row_state(short sw, const char* a, const char* b) {
  if (!valid_switch(sw)) return -1;
  const ConnectionRow* row = find_connection(sw, a, b);
  return row ? row->state : -1;
}

}  // namespace testsys

}  // namespace quorvin
