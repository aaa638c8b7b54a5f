/*
 * Sets a command's gate from the directives in its name and answers whether it runs. The baking or
 * display flag is checked first, then the compiled condition if there is one.
 */
#include "SRyCmdGate.h"
#include "RyCmdDirective.h"

void SRyCmdGate::setFromName(const char* name, SRyCmdConditionScope* scope)
{
	const SRyCmdDirectives directives = parseCommandDirectives(name);
	Condition.reset();
	if (directives.HasCondition)
		Condition.reset(CRyCmdCondition::compile(directives.ConditionText.c_str(), scope, name));
	LoopCount = directives.LoopCount;
}

bool SRyCmdGate::isEnabled(const SRyCmdConditionScope& scope) const
{
	if (scope.Baking != 0.0 ? DisabledWhenBaking : DisabledWhenDisplay)
		return false;
	return !Condition || Condition->isMet();
}
