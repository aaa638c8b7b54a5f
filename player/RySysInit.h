// Process-wide start-up values: the arguments, the program's own path and folder.
#ifndef RY_SYS_INIT_H_INCLUDED
#define RY_SYS_INIT_H_INCLUDED

//! Keeps the arguments, reads the program's path and, with "-namedpipe" (and no "-console"),
//! sends standard output to the engine's FIFO once it is open. 0, or -1 when the program's path
//! cannot be read.
int rySysInit(int argc, char** argv);

int ryGetArgc();
char** ryGetArgv();
//! The program's full path ("" before rySysInit).
const char* ryGetExePath();
//! The program's folder, ending in '/'.
const char* ryGetExeDirectory();
//! The folder of the full path of a path, ending in '/'; one static buffer each call overwrites.
const char* ryGetFileDirectory(const char* path);

//! The FIFO "-namedpipe" writes to: $RYNO_PIPE, else "ryno_engine" in the runtime folder.
const char* ryNamedPipePath();
//! Sends standard output to the FIFO when a reader has it open: true, or false with standard
//! output left as it was (no reader, no FIFO).
bool ryRedirectToNamedPipe(const char* path);

#endif
