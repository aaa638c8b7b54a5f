#include "CRyCmdCondition.h"
#include "RyCmdExpression.h"
#include "RyLog.h"

#include <muParser.h>

#include <limits>
#include <memory>

using namespace irr;

CRyCmdCondition* CRyCmdCondition::compile(const char* text, SRyCmdConditionScope* scope, const char* commandName)
{
	std::unique_ptr<mu::Parser> parser(new mu::Parser());
	try
	{
		defineConditionLanguage(*parser, scope);
		parser->SetExpr(text ? text : "");
		// muParser parses at its first evaluation.
		parser->Eval();
	}
	catch (const mu::ParserError& error)
	{
		ryLog(RY_LOG_ERROR, "Error %d when compiling expression of command '%s' : Expr = '%s' ", error.GetPos(),
			commandName ? commandName : "", text ? text : "");
		return 0;
	}
	return new CRyCmdCondition(parser.release());
}

CRyCmdCondition::~CRyCmdCondition()
{
	delete Parser;
}

f64 CRyCmdCondition::evaluate() const
{
	try
	{
		return Parser->Eval();
	}
	catch (const mu::ParserError&)
	{
		// A compiled expression does not fail later; if it ever did, the command runs, as it
		// does when its condition cannot be compiled.
		return std::numeric_limits<f64>::quiet_NaN();
	}
}
