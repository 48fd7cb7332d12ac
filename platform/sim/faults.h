// Injected failures of the simulator's own system calls, so that tests can
// show what a failing disk or a crash at a chosen instant does to a run. The
// machine folder's file layer and the code-page converters ask here before
// each call they make.
//
// Rules come from LUMIVEX_SIM_FAULTS in the environment (read at the first
// call) or from Set in a test, separated by commas:
//   OP=ERR      every call of OP fails with ERR (EIO, ENOSPC, EACCES, EPERM,
//               EROFS, ENOENT, EDQUOT or a number)
//   OP#N=ERR    only the Nth call of OP fails
//   OP#N=kill   the process ends with kKilledStatus right after the Nth call
//               of OP, as if it crashed there
// OP is one of the names the callers give (stat, open, read, create, write,
// fsync, link, rename, unlink, rmdir, mkdir, list, lock, iconv_open), or
// "any", which counts every call.
#pragma once

#include <string>

namespace sim::faults {

inline constexpr const char* kVariable = "LUMIVEX_SIM_FAULTS";
inline constexpr int kKilledStatus = 86;

// Replaces the rules and restarts the counts; false (and the rules cleared)
// for a rule that does not read as one.
bool Set(const std::string& rules, std::string* error = nullptr);

// Before a call of OP: 0 to make the call, or the error number it is to fail with.
int Before(const char* op);

// After a call of OP: ends the process when a kill rule names this call.
void After(const char* op);

} // namespace sim::faults
