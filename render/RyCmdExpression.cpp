/*
 * Defines the condition language on a muParser instance. Plain double functions back every
 * operator and function, and defineConditionLanguage removes muParser's defaults and registers
 * these at the precedences of the enum. Truth values are doubles, 1.0 for true and 0.0 for false,
 * and any nonzero operand counts as true. The frame variables are bound by address to the scope,
 * so each evaluation reads their current values, and the time functions receive the scope back as
 * user data.
 */
#include "RyCmdExpression.h"
#include "RyCmdTimeCrossed.h"
#include "SRyCmdConditionScope.h"

#include <muParser.h>

#include <cmath>
#include <limits>

using namespace irr;

namespace
{
// Precedence, loosest first; the unary operators bind tighter than '^', so -2^2 is 4.
enum
{
	// Higher values bind tighter. "a || b && c" is a || (b && c), and "time+1 > 2" compares the
	// sum, since sums bind tighter than relations.
	PREC_OR = 1,
	PREC_AND,
	// Equality is looser than relation, so "a < b == c < d" compares two comparisons.
	PREC_EQUALITY,
	PREC_RELATION,
	PREC_SUM,
	PREC_PRODUCT,
	PREC_POWER,
	PREC_UNARY
};

double truth(bool value)
{
	return value ? 1.0 : 0.0;
}

// Operator callbacks receive both operands already evaluated, so || and && do not short-circuit.
double opOr(double a, double b) { return truth(a != 0.0 || b != 0.0); }
double opAnd(double a, double b) { return truth(a != 0.0 && b != 0.0); }
// Comparison is exact; NaN equals nothing, so NaN == NaN gives 0 and NaN != NaN gives 1.
double opEqual(double a, double b) { return truth(a == b); }
double opNotEqual(double a, double b) { return truth(a != b); }
double opLess(double a, double b) { return truth(a < b); }
double opLessEqual(double a, double b) { return truth(a <= b); }
double opGreater(double a, double b) { return truth(a > b); }
double opGreaterEqual(double a, double b) { return truth(a >= b); }
double opAdd(double a, double b) { return a + b; }
double opSubtract(double a, double b) { return a - b; }
double opMultiply(double a, double b) { return a * b; }
double opDivide(double a, double b) { return a / b; }
// The result keeps the sign of a: -7 % 3 gives -1, and a zero divisor gives NaN.
double opModulo(double a, double b) { return std::fmod(a, b); }
double opPower(double a, double b) { return std::pow(a, b); }
double opNegate(double a) { return -a; }
double opPlus(double a) { return a; }
// Only an exact 0 becomes 1; !NaN is 0.
double opNot(double a) { return truth(a == 0.0); }

double fnAbs(double a) { return std::fabs(a); }
double fnAcos(double a) { return std::acos(a); }
double fnAsin(double a) { return std::asin(a); }
double fnAtan(double a) { return std::atan(a); }
double fnAtan2(double y, double x) { return std::atan2(y, x); }
double fnCeil(double a) { return std::ceil(a); }
double fnCos(double a) { return std::cos(a); }
double fnCosh(double a) { return std::cosh(a); }
double fnExp(double a) { return std::exp(a); }
double fnFloor(double a) { return std::floor(a); }
double fnLn(double a) { return std::log(a); }
double fnLog10(double a) { return std::log10(a); }
double fnPow(double a, double b) { return std::pow(a, b); }
double fnSin(double a) { return std::sin(a); }
double fnSinh(double a) { return std::sinh(a); }
double fnSqrt(double a) { return std::sqrt(a); }
double fnTan(double a) { return std::tan(a); }
double fnTanh(double a) { return std::tanh(a); }

const double NotANumber = std::numeric_limits<double>::quiet_NaN();
const double Infinity = std::numeric_limits<double>::infinity();

// Factorial of the whole part; beyond 170! a double holds only infinity.
double fnFac(double a)
{
	if (std::isnan(a) || a < 0.0)
		return NotANumber;
	// Fractions are truncated: fac(3.7) is 6.
	const double n = std::floor(a);
	// 171! is too large for a double.
	if (n > 170.0)
		return Infinity;
	double result = 1.0;
	for (double i = 2.0; i <= n; i += 1.0)
		result *= i;
	return result;
}

// Whether a is a count: a whole number of 0 or more. Infinity and NaN are not.
bool isCount(double a)
{
	return std::isfinite(a) && a >= 0.0 && a == std::floor(a);
}

// Combinations of counts; NaN (a false condition) for any other argument. The loop takes at most
// r steps, r finite, and each multiplies by at least 2 once r <= n / 2: the result is infinite,
// and the loop left, within about a thousand steps however large the arguments.
double fnNcr(double n, double r)
{
	if (!isCount(n) || !isCount(r) || n < r)
		return NotANumber;
	// Uses C(n, r) = C(n, n-r) to take fewer steps.
	if (r > n - r)
		r = n - r;
	double result = 1.0;
	for (double i = 1.0; i <= r; i += 1.0)
	{
		// Multiplying before dividing keeps each partial result a whole binomial. Example:
		// ncr(5,2) gives 4 / 1 = 4, then 4 * 5 / 2 = 10.
		result = result * (n - r + i) / i;
		if (std::isinf(result))
			return Infinity;
	}
	return result;
}

double fnNpr(double n, double r)
{
	// NaN from fnNcr carries through; npr(5,2) is 10 * 2 = 20.
	return fnNcr(n, r) * fnFac(r);
}

const SRyCmdFrameTimes& timesOf(void* scope)
{
	// The pointer given to DefineFunUserData comes back here.
	return static_cast<SRyCmdConditionScope*>(scope)->Times;
}

double fnAtTime(void* scope, double t)
{
	// The argument is narrowed to f32 before the check.
	return truth(isSceneTimeCrossed(timesOf(scope), static_cast<f32>(t)));
}

double fnAtTimeAbs(void* scope, double t)
{
	return truth(isAbsoluteTimeCrossed(timesOf(scope), static_cast<f32>(t)));
}

double fnAtFrame(void* scope, double f)
{
	return truth(isFrameCrossed(timesOf(scope), static_cast<f32>(f)));
}
} // namespace

void defineConditionLanguage(mu::Parser& parser, SRyCmdConditionScope* scope)
{
	// muParser's own operators sit on other precedence levels (all comparisons on one) and it
	// lacks '%' and '!': define the whole set ourselves.
	parser.EnableBuiltInOprt(false);
	// After these clears, only the names defined below are recognised.
	parser.ClearOprt();
	parser.ClearInfixOprt();
	parser.ClearFun();
	parser.ClearConst();

	// These operators have no side effects, so the parser may precompute constant parts such as
	// "2*3".
	const bool foldable = true;
	parser.DefineOprt("||", opOr, PREC_OR, mu::oaLEFT, foldable);
	parser.DefineOprt("&&", opAnd, PREC_AND, mu::oaLEFT, foldable);
	parser.DefineOprt("==", opEqual, PREC_EQUALITY, mu::oaLEFT, foldable);
	parser.DefineOprt("!=", opNotEqual, PREC_EQUALITY, mu::oaLEFT, foldable);
	parser.DefineOprt("<", opLess, PREC_RELATION, mu::oaLEFT, foldable);
	parser.DefineOprt("<=", opLessEqual, PREC_RELATION, mu::oaLEFT, foldable);
	parser.DefineOprt(">", opGreater, PREC_RELATION, mu::oaLEFT, foldable);
	parser.DefineOprt(">=", opGreaterEqual, PREC_RELATION, mu::oaLEFT, foldable);
	parser.DefineOprt("+", opAdd, PREC_SUM, mu::oaLEFT, foldable);
	parser.DefineOprt("-", opSubtract, PREC_SUM, mu::oaLEFT, foldable);
	parser.DefineOprt("*", opMultiply, PREC_PRODUCT, mu::oaLEFT, foldable);
	parser.DefineOprt("/", opDivide, PREC_PRODUCT, mu::oaLEFT, foldable);
	parser.DefineOprt("%", opModulo, PREC_PRODUCT, mu::oaLEFT, foldable);
	parser.DefineOprt("^", opPower, PREC_POWER, mu::oaLEFT, foldable);
	// '-' and '+' are both binary and prefix; '!' is prefix only.
	parser.DefineInfixOprt("-", opNegate, PREC_UNARY);
	parser.DefineInfixOprt("+", opPlus, PREC_UNARY);
	parser.DefineInfixOprt("!", opNot, PREC_UNARY);

	parser.DefineFun("abs", fnAbs);
	parser.DefineFun("acos", fnAcos);
	parser.DefineFun("asin", fnAsin);
	parser.DefineFun("atan", fnAtan);
	parser.DefineFun("atan2", fnAtan2);
	parser.DefineFun("ceil", fnCeil);
	parser.DefineFun("cos", fnCos);
	parser.DefineFun("cosh", fnCosh);
	parser.DefineFun("exp", fnExp);
	parser.DefineFun("fac", fnFac);
	parser.DefineFun("floor", fnFloor);
	parser.DefineFun("ln", fnLn);
	// "log" is base 10, the same as "log10"; "ln" is the natural log.
	parser.DefineFun("log", fnLog10);
	parser.DefineFun("log10", fnLog10);
	parser.DefineFun("ncr", fnNcr);
	parser.DefineFun("npr", fnNpr);
	parser.DefineFun("pow", fnPow);
	parser.DefineFun("sin", fnSin);
	parser.DefineFun("sinh", fnSinh);
	parser.DefineFun("sqrt", fnSqrt);
	parser.DefineFun("tan", fnTan);
	parser.DefineFun("tanh", fnTanh);
	parser.DefineConst("pi", 3.14159265358979323846);
	parser.DefineConst("e", 2.71828182845904523536);

	// Registered by address: writing the scope fields before an evaluation is enough to change the
	// result, and the fields must not move.
	parser.DefineVar("baking", &scope->Baking);
	parser.DefineVar("time", &scope->Time);
	parser.DefineVar("timeabs", &scope->TimeAbs);
	parser.DefineVar("frame", &scope->Frame);

	const bool notFoldable = false;
	parser.DefineFunUserData("attime", fnAtTime, scope, notFoldable);
	parser.DefineFunUserData("attimeabs", fnAtTimeAbs, scope, notFoldable);
	parser.DefineFunUserData("atframe", fnAtFrame, scope, notFoldable);
}
