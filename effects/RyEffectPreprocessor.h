// The line preprocessor of the engine's own effect text: conditional branches (#if, #elif, #else,
// #endif) over boolean formulas of symbols, #define, the inline condition #cond and #include
// requests that it hands back. It produces no text of its own: it decides which lines survive.
#ifndef RY_EFFECT_PREPROCESSOR_H_INCLUDED
#define RY_EFFECT_PREPROCESSOR_H_INCLUDED

#include <irrString.h>
#include <irrArray.h>
#include <irrMap.h>

//! Open conditionals allowed at once; one more #if is refused with an error text.
const irr::s32 RY_EFFECT_PP_MAX_DEPTH = 40;
//! Formulas nested deeper than this (parentheses, '!') are refused instead of exhausting the stack.
const irr::u32 RY_EFFECT_FORMULA_MAX_NESTING = 200;

typedef irr::core::map<irr::core::stringc, bool> RyEffectSymbolMap;

struct SRyEffectPreprocessor
{
	//! Open conditionals; 0 at the outermost level.
	irr::s32 Depth;
	//! Per level: 0 lines pass, 1 dropped and no branch taken yet, 2 dropped for the rest.
	irr::s32 States[RY_EFFECT_PP_MAX_DEPTH + 1];
	RyEffectSymbolMap Symbols;
};

//! A new state (Depth 0, all levels passing, no symbols); freed by ryFinishEffectPreprocessor.
SRyEffectPreprocessor* ryCreateEffectPreprocessor();
void ryDefineEffectSymbol(SRyEffectPreprocessor* state, const irr::c8* name);
//! The part of the line to keep (pointing into line), or null. Empties both outputs first; an
//! include request fills includeName, a failure fills errorText.
const irr::c8* ryPreprocessEffectLine(SRyEffectPreprocessor* state, const irr::c8* line,
	irr::core::stringc& includeName, irr::core::stringc& errorText);
//! text becomes "missing #endif" when a conditional is still open, else empty; frees the state.
void ryFinishEffectPreprocessor(SRyEffectPreprocessor* state, irr::core::stringc& text);
//! False with errorText set when the condition is no valid formula.
bool ryTestEffectCondition(SRyEffectPreprocessor* state, const irr::c8* condition, irr::core::stringc& errorText);

//! Empties error, removes white space and evaluates. An operand evaluated later empties the error
//! of an earlier one: only the error of the last evaluated subexpression is reported.
bool ryEvaluateFormulaText(const irr::core::stringc& text, const RyEffectSymbolMap& symbols,
	irr::core::stringc& error, irr::u32 nesting = 0);
bool ryEvaluateFormula(const irr::core::stringc& subexpression, const RyEffectSymbolMap& symbols,
	irr::core::stringc& error, irr::u32 nesting = 0);
//! Operands of a subexpression split at op ('|' or '&'); empty when it is no valid formula.
irr::core::array<irr::core::stringc> rySplitFormula(const irr::core::stringc& subexpression, irr::c8 op);

#endif
