// Ini files read through the file layer, so setup and demo files may come from a mounted
// archive.
#ifndef RY_INI_LOAD_H_INCLUDED
#define RY_INI_LOAD_H_INCLUDED

struct _dictionary_;
typedef struct _dictionary_ dictionary;

//! iniparser's loader over the file layer: the dictionary (free it with iniparser_freedict), or
//! null with iniparser's own message on standard error.
dictionary* ryIniparserLoad(const char* name);

// Values of a loaded dictionary. Every number and switch is read through these, never through
// iniparser's converting getters: iniparser 4.1 hands a null text to strtol when the key asked
// for names a section ("[setup:windowed]" answers "Setup:windowed"). A missing key or a section
// gives the default; any other text converts as iniparser converts it.

//! The text of a key, or def (never null when def is not).
const char* ryIniGetString(const dictionary* ini, const char* key, const char* def);
//! A whole number as strtol reads it with base 0 (decimal, 0x hex, 0 octal), clamped to int
//! where iniparser would cut it.
int ryIniGetInt(const dictionary* ini, const char* key, int notFound);
//! A number as strtod reads it.
double ryIniGetDouble(const dictionary* ini, const char* key, double notFound);
//! True for text starting with y, Y, t, T or 1; false for n, N, f, F or 0 (as iniparser reads
//! switches); else notFound.
bool ryIniGetBoolean(const dictionary* ini, const char* key, bool notFound);

#endif
