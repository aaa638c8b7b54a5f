// Texts handed to the desktop's dialogs, which take UTF-8 only, while the player's own texts
// are bytes: names and scene texts written on Windows are often Latin-1.
#ifndef RY_DIALOG_TEXT_H_INCLUDED
#define RY_DIALOG_TEXT_H_INCLUDED

#include <string>

//! The text cut to at most maxBytes bytes, never inside a UTF-8 character: a character that
//! the cut would split is dropped whole.
std::string ryCutAtCharacter(const std::string& text, size_t maxBytes);

//! The text as valid UTF-8: its UTF-8 characters kept, every other byte read as the Latin-1
//! character of that number.
std::string ryDialogText(const std::string& text);

#endif
