/*
 * Keeps the table of instrument I/O operations that io() hands to the driver: the I/O layer's own
 * by default, or one installed by set_instrument_io.
 */
#include "driver/brask/instrument_io.h"

#include "platform/io/session.h"

namespace brask {

namespace {

// Initialised by position, so the order must follow InstrumentIo's members.
const InstrumentIo kPlatform = {
    vio::open_default_rm, vio::open,
    vio::close,           vio::set_attribute,
    vio::get_attribute,   vio::set_buffer,
    vio::flush,           vio::read,
    vio::write,           vio::read_status_byte,
    vio::enable_event,    vio::disable_event,
    vio::wait_on_event,   vio::status_description,
};

const InstrumentIo* g_io = &kPlatform;

}  // namespace

const InstrumentIo& io() { return *g_io; }
void set_instrument_io(const InstrumentIo* table) { g_io = table ? table : &kPlatform; }
const InstrumentIo& platform_io() { return kPlatform; }

}  // namespace brask
