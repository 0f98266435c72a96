// The GPS-fix wait of the static sequences: rates the NIC of the aircraft's reports on
// the CALDER page's lamp until a good fix has lasted more than 10 s, Skip, or abort.
#pragma once

namespace varnel {

enum class StaticLink { k1090, kUat };

void wait_for_gps_fix(StaticLink link);

// Field n (from 1) of a comma-separated reply without surrounding white space: the text
// between the (n-1)-th and the n-th comma; empty when the reply has fewer fields. A
// static 256-byte text, overwritten by the next call.
const char* get_reply_field(const char* reply, int n);

}  // namespace varnel
