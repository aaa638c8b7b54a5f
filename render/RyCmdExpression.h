// The language of "#IF " conditions over muParser: the operators with their precedence, the
// built-in functions and constants, the four frame variables and the three time functions.
// CONDITIONS.md describes the accepted syntax.
#ifndef RY_CMD_EXPRESSION_H_INCLUDED
#define RY_CMD_EXPRESSION_H_INCLUDED

namespace mu { class Parser; }
struct SRyCmdConditionScope;

//! Sets up a fresh parser for conditions read against scope (not owned; must outlive the parser).
//! The time functions are registered as not optimisable: with a constant argument the parser
//! would otherwise fold "attime(5)" into the value of its first evaluation.
void defineConditionLanguage(mu::Parser& parser, SRyCmdConditionScope* scope);

#endif
