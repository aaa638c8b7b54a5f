// Ini files read through the file layer, so setup and demo files may come from a mounted
// archive.
#ifndef RY_INI_LOAD_H_INCLUDED
#define RY_INI_LOAD_H_INCLUDED

struct _dictionary_;
typedef struct _dictionary_ dictionary;

//! iniparser's loader over the file layer: the dictionary (free it with iniparser_freedict), or
//! null with iniparser's own message on standard error.
dictionary* ryIniparserLoad(const char* name);

#endif
