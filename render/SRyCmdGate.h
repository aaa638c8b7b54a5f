// What decides whether, and how often, a render command runs in a frame: its two switches, its
// "#IF " condition and its "#LOOP " count.
#ifndef S_RY_CMD_GATE_H_INCLUDED
#define S_RY_CMD_GATE_H_INCLUDED

#include "CRyCmdCondition.h"
#include "SRyCmdConditionScope.h"

#include <memory>

struct SRyCmdGate
{
	bool DisabledWhenBaking = false;
	bool DisabledWhenDisplay = false;
	//! None when the name has no condition or its condition did not compile.
	std::unique_ptr<CRyCmdCondition> Condition;
	irr::u32 LoopCount = 1;

	//! Reads both directives of the command's name and compiles the condition against scope (not
	//! owned; must outlive the gate). A condition that does not compile is logged and left out,
	//! so the command runs every frame.
	void setFromName(const char* name, SRyCmdConditionScope* scope);

	//! scope holds the frame's figures (setFrame). A frame into a texture ("baking") is refused by
	//! DisabledWhenBaking, one to the display by DisabledWhenDisplay; then the condition decides.
	bool isEnabled(const SRyCmdConditionScope& scope) const;
};

#endif
