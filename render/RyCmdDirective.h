// The directives a render command carries in its name: an "#IF " condition and a "#LOOP " count.
#ifndef RY_CMD_DIRECTIVE_H_INCLUDED
#define RY_CMD_DIRECTIVE_H_INCLUDED

#include <irrString.h>
#include <irrTypes.h>

//! Finds a directive in a command name, the lower-case form first, then the upper-case form (both
//! the same length, trailing blank included). The text runs from after the directive word to the
//! next '#', or else to the end of the name; at the end of the name a "(digits)" suffix that
//! stands after a blank (a duplicate's number, "Blur #IF time>2 (3)") is left out, while a call
//! such as "attime(5)" is kept. False, and text emptied, when neither form occurs.
bool extractDirective(const char* name, const char* lowerForm, const char* upperForm, irr::core::stringc& text);

//! A "#LOOP " text as a repeat count: its leading decimal digits (saturating at the largest u32);
//! none, or 0, mean one run.
irr::u32 parseLoopCount(const char* text);

struct SRyCmdDirectives
{
	bool HasCondition = false;
	//! The condition's text, to be compiled; empty without one.
	irr::core::stringc ConditionText;
	irr::u32 LoopCount = 1;
};

//! Both directives of a command name.
SRyCmdDirectives parseCommandDirectives(const char* name);

#endif
