// A command's compiled "#IF " condition.
#ifndef C_RY_CMD_CONDITION_H_INCLUDED
#define C_RY_CMD_CONDITION_H_INCLUDED

#include <irrTypes.h>

namespace mu { class Parser; }
struct SRyCmdConditionScope;

class CRyCmdCondition
{
public:
	//! Compiles text, evaluating it once so that a syntax error shows now rather than in a frame.
	//! When it does not compile, logs the error with its position and the command's name and
	//! answers null: the command then runs without a condition. scope is not owned and must
	//! outlive the condition.
	static CRyCmdCondition* compile(const char* text, SRyCmdConditionScope* scope, const char* commandName);

	~CRyCmdCondition();
	CRyCmdCondition(const CRyCmdCondition&) = delete;
	CRyCmdCondition& operator=(const CRyCmdCondition&) = delete;

	//! The value against the scope's current frame.
	irr::f64 evaluate() const;
	//! False exactly when the value is 0 (a value that is not a number enables).
	bool isMet() const { return evaluate() != 0.0; }

private:
	explicit CRyCmdCondition(mu::Parser* parser) : Parser(parser) {}
	mu::Parser* Parser; // owned
};

#endif
