// The generator of the regular script commands. A row names the command's argument checks, its
// result kind, its flags and the engine operation; the handler is built from the row and the
// operation's parameter types: check and read every argument in order, call the operation once,
// push its result, then turn a pending engine error into an argument error.
//
// Check letters: i integer (low 32 bits), n number (float, or a truncated 32-bit integer), s text,
// b boolean; optional arguments: T boolean (true when left out), F boolean (false when left out),
// z number (0 when left out).
// Result kinds: '-' nothing, i integer, n number, b boolean, s text or nil.
#ifndef RY_COMMAND_ROWS_H_INCLUDED
#define RY_COMMAND_ROWS_H_INCLUDED

#include "RyScriptChecks.h"

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

//! Row flags.
enum E_RY_COMMAND_FLAG
{
	//! Runs without a set-up engine.
	RY_COMMAND_NO_GUARD = 1,
	//! Asks for no pending engine error afterwards.
	RY_COMMAND_NO_PENDING = 2,
	//! A wait: ends the script once a stop signal came (ryEndScriptOnStop).
	RY_COMMAND_WAIT = 4
};

//! Up to eight check letters packed into one compile-time value, first letter lowest.
constexpr uint64_t ryChecks(const char* letters)
{
	uint64_t packed = 0;
	for (int k = 0; k < 8 && letters[k]; ++k)
		packed |= uint64_t(uint8_t(letters[k])) << (8 * k);
	return packed;
}

constexpr char ryCheckAt(uint64_t checks, std::size_t k)
{
	return char((checks >> (8 * k)) & 0xff);
}

constexpr std::size_t ryCheckCount(uint64_t checks)
{
	std::size_t count = 0;
	while (count < 8 && ryCheckAt(checks, count))
		++count;
	return count;
}

namespace ry_script
{
template <typename F> struct Signature;
template <typename R, typename... A> struct Signature<R (*)(A...)>
{
	using Result = R;
	using Args = std::tuple<A...>;
	static constexpr std::size_t arity = sizeof...(A);
};

//! Reads argument `arg` (1-based) under check `letter` as the parameter type P.
template <typename P> P readArgument(lua_State* L, int arg, char letter)
{
	if constexpr (std::is_same_v<P, const char*>)
	{
		return luaL_checklstring(L, arg, nullptr);
	}
	else
	{
		static_assert(std::is_arithmetic_v<P>, "a command argument is a number, a text or a boolean");
		switch (letter)
		{
		case 'i':
			return static_cast<P>(ryIntegerLow32(luaL_checkinteger(L, arg)));
		case 'b':
			return static_cast<P>(ryCheckBoolean(L, arg));
		case 'T':
			return static_cast<P>(lua_gettop(L) >= arg ? ryCheckBoolean(L, arg) : 1);
		case 'F':
			return static_cast<P>(lua_gettop(L) >= arg ? ryCheckBoolean(L, arg) : 0);
		default:
		{
			const lua_Number value = (letter == 'z' && lua_gettop(L) < arg) ? 0 : luaL_checknumber(L, arg);
			if constexpr (std::is_floating_point_v<P>)
				return static_cast<P>(ryNumberToFloat(value));
			else if constexpr (std::is_same_v<P, bool>)
				return value != 0;
			else
				return static_cast<P>(ryNumberToInt32(value));
		}
		}
	}
}

template <uint64_t Checks, typename Args, std::size_t... K>
Args readArguments(lua_State* L, std::index_sequence<K...>)
{
	static_cast<void>(L);
	// Braced initialisation reads the arguments left to right.
	return Args{ readArgument<std::tuple_element_t<K, Args>>(L, int(K) + 1, ryCheckAt(Checks, K))... };
}

template <char Kind, typename R> int pushResult(lua_State* L, R value)
{
	static_cast<void>(L);
	static_cast<void>(value);
	if constexpr (Kind == 'i')
	{
		static_assert(std::is_integral_v<R>, "an integer result comes from an integer");
		lua_pushinteger(L, static_cast<lua_Integer>(value));
	}
	else if constexpr (Kind == 'n')
		lua_pushnumber(L, static_cast<lua_Number>(value));
	else if constexpr (Kind == 'b')
		lua_pushboolean(L, value ? 1 : 0);
	else if constexpr (Kind == 's')
	{
		static_assert(std::is_same_v<R, const char*>, "a text result comes from a text");
		lua_pushstring(L, value);
	}
	else
	{
		static_assert(Kind == '-', "result kinds are -, i, n, b and s");
		return 0;
	}
	return 1;
}

template <auto Op, char Result, typename Args> int callAndPush(lua_State* L, Args& args)
{
	using R = typename Signature<decltype(Op)>::Result;
	if constexpr (std::is_void_v<R>)
	{
		static_assert(Result == '-', "an operation without result pushes nothing");
		std::apply(Op, args);
		return 0;
	}
	else
		return pushResult<Result>(L, std::apply(Op, args));
}

template <auto Op, uint64_t Checks> typename Signature<decltype(Op)>::Args readRow(lua_State* L)
{
	using Sig = Signature<decltype(Op)>;
	static_assert(ryCheckCount(Checks) == Sig::arity, "one check letter per parameter of the operation");
	return readArguments<Checks, typename Sig::Args>(L, std::make_index_sequence<Sig::arity>());
}
}

//! The handler of a regular row.
template <auto Op, uint64_t Checks, char Result, int Flags> int ryRegularCommand(lua_State* L)
{
	if (!(Flags & RY_COMMAND_NO_GUARD))
		ryCheckSetup(L);
	auto args = ry_script::readRow<Op, Checks>(L);
	const int pushed = ry_script::callAndPush<Op, Result>(L, args);
	if (!(Flags & RY_COMMAND_NO_PENDING))
		ryRaisePendingError(L);
	if (Flags & RY_COMMAND_WAIT)
		ryEndScriptOnStop(L);
	return pushed;
}

//! The handler of a row that fills an ID: after every check has passed, what the ID (argument
//! IdArg, 0-based) holds is deleted, then the operation creates anew.
template <auto Op, uint64_t Checks, auto Exist, auto Delete, std::size_t IdArg>
int ryMakeCommand(lua_State* L)
{
	ryCheckSetup(L);
	auto args = ry_script::readRow<Op, Checks>(L);
	const int id = std::get<IdArg>(args);
	if (Exist(id))
		Delete(id);
	std::apply(Op, args);
	ryRaisePendingError(L);
	return 0;
}

#define RY_ROW(name, checks, result, op) { name, &ryRegularCommand<op, ryChecks(checks), result, 0> }
#define RY_ROW_FLAGS(name, checks, result, op, flags) \
	{ name, &ryRegularCommand<op, ryChecks(checks), result, flags> }
#define RY_MAKE_ROW(name, checks, op, exist, remove, idArg) \
	{ name, &ryMakeCommand<op, ryChecks(checks), exist, remove, idArg> }

#endif
