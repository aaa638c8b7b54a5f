// Names written on Windows (backslashes, any letter case) found on a case-sensitive disk.
#ifndef RY_FILE_NAME_H_INCLUDED
#define RY_FILE_NAME_H_INCLUDED

#include <string>

//! Turns every '\' into '/'.
std::string ryFileNameSlashes(const std::string& name);

//! Finds `name` on disk below the folder `base` (empty: the process folder; ignored when the
//! name is absolute). Backslashes count as '/'. Each part of the name is taken as written when
//! it exists, otherwise the first entry of its folder that matches without regard to case.
//! True with `found` = the name as the disk spells it (still relative to base when the name
//! was); false when no such file or folder exists.
bool ryFindFileNoCase(const std::string& base, const std::string& name, std::string& found);

#endif
