// The full path a flat-API loader keeps of the file it loads, in a buffer of its own.
#ifndef RY_API_PATH_H_INCLUDED
#define RY_API_PATH_H_INCLUDED

#include <cstddef>

//! Bytes of a loader's full-path buffer, the terminator included.
const size_t RY_API_PATH_SIZE = 2048;

//! Copies the file's full path (the file layer's current folder joined with it) into the
//! buffer; false, with the buffer emptied, when the path does not fit: a cut path could name
//! another file, so the caller fails with its load's message instead.
bool ryCopyFullPath(char (&buffer)[RY_API_PATH_SIZE], const char* file);

#endif
