// The per-user folder for the engine's sockets and pipes.
#ifndef RY_RUNTIME_FOLDER_H_INCLUDED
#define RY_RUNTIME_FOLDER_H_INCLUDED

#include <string>

//! $XDG_RUNTIME_DIR when it is set to an absolute path; otherwise "/tmp/ryno-<user id>", made
//! with mode 0700 when missing. Empty (and one log line) when the fallback folder exists but is
//! not a private folder of this user, since anyone could then read or replace what goes there.
std::string ryRuntimeFolder();

#endif
