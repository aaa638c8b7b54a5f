// Reading and patching the stage interface of SPIR-V modules. Only the few instructions that
// describe the entry point's inputs and outputs are decoded; everything else is skipped by its
// word count, which is checked against the module's end before anything is read.
#include "RdSpirv.h"

#include <cctype>
#include <unordered_map>

namespace rdkit
{
namespace spirv
{
namespace
{

const uint32_t Magic = 0x07230203u;
const size_t HeaderWords = 5;

// Opcodes
const uint32_t OpEntryPoint = 15;
const uint32_t OpCapability = 17;
const uint32_t OpTypeBool = 20;
const uint32_t OpTypeInt = 21;
const uint32_t OpTypeFloat = 22;
const uint32_t OpTypeVector = 23;
const uint32_t OpTypeArray = 28;
const uint32_t OpTypePointer = 32;
const uint32_t OpConstant = 43;
const uint32_t OpFunction = 54;
const uint32_t OpFunctionEnd = 56;
const uint32_t OpVariable = 59;
const uint32_t OpStore = 62;
const uint32_t OpDecorate = 71;
const uint32_t OpMemberDecorate = 72;
const uint32_t OpDecorationGroup = 73;
const uint32_t OpGroupDecorate = 74;
const uint32_t OpGroupMemberDecorate = 75;
const uint32_t OpEmitVertex = 218;
const uint32_t OpEmitStreamVertex = 220;
const uint32_t OpReturn = 253;
const uint32_t OpDecorateId = 332;
const uint32_t OpDecorateString = 5632;
const uint32_t OpMemberDecorateString = 5633;

// Decorations, built-ins, capabilities
const uint32_t DecorationBuiltIn = 11;
const uint32_t DecorationLocation = 30;
const uint32_t DecorationUserSemantic = 5635; // the same number as HlslSemanticGOOGLE
const uint32_t BuiltInPointSize = 1;
const uint32_t CapabilityGeometryPointSize = 24;
const uint32_t ExecutionModelGeometry = 3;
const uint32_t StorageOutput = 3;

struct SInstruction
{
	size_t offset; //!< of the first word
	uint32_t opcode;
	uint32_t wordCount;
};

//! Walks the instructions; false when one is empty or runs past the end.
bool listInstructions(const uint32_t* words, size_t wordCount, std::vector<SInstruction>& out)
{
	if (!words || wordCount < HeaderWords || words[0] != Magic)
		return false;
	size_t pos = HeaderWords;
	while (pos < wordCount)
	{
		const uint32_t count = words[pos] >> 16;
		if (count == 0 || count > wordCount - pos)
			return false;
		out.push_back({ pos, words[pos] & 0xffffu, count });
		pos += count;
	}
	return true;
}

//! Reads a literal string starting at word `first` of an instruction; the number of words it
//! takes goes to `used`. False when it is not terminated inside the instruction.
bool readString(const uint32_t* words, size_t first, size_t end, std::string& out, size_t& used)
{
	out.clear();
	for (size_t w = first; w < end; ++w)
	{
		for (int b = 0; b < 4; ++b)
		{
			const char c = static_cast<char>((words[w] >> (8 * b)) & 0xffu);
			if (c == 0)
			{
				used = w - first + 1;
				return true;
			}
			out.push_back(c);
		}
	}
	return false;
}

uint32_t makeHead(uint32_t opcode, uint32_t wordCount) { return (wordCount << 16) | opcode; }

} // namespace

void splitSemantic(const std::string& semantic, std::string& name, uint32_t& index)
{
	size_t digits = semantic.size();
	while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1])))
		--digits;
	// A semantic made only of digits, or with an index too long to be one, keeps them in the name.
	if (digits == 0 || semantic.size() - digits > 9)
		digits = semantic.size();
	name.clear();
	for (size_t i = 0; i < digits; ++i)
		name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(semantic[i]))));
	index = 0;
	for (size_t i = digits; i < semantic.size(); ++i)
		index = index * 10 + static_cast<uint32_t>(semantic[i] - '0');
}

bool readInterface(const uint32_t* words, size_t wordCount, SModuleInterface& out)
{
	out = SModuleInterface();
	std::vector<SInstruction> code;
	if (!listInstructions(words, wordCount, code))
		return false;

	bool haveEntry = false;
	std::vector<uint32_t> interfaceIds;
	struct STypeInfo
	{
		uint32_t opcode = 0;
		uint32_t a = 0; //!< vector: component count; pointer: pointee; array: element type
	};
	std::unordered_map<uint32_t, STypeInfo> types;
	std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> variables; // id -> (pointer type, storage)
	std::unordered_map<uint32_t, int32_t> locations, builtIns;
	std::unordered_map<uint32_t, std::string> semantics;

	for (const SInstruction& in : code)
	{
		const uint32_t* op = words + in.offset;
		const size_t end = in.offset + in.wordCount;
		switch (in.opcode)
		{
		case OpEntryPoint:
			if (!haveEntry && in.wordCount >= 4)
			{
				size_t used = 0;
				if (!readString(words, in.offset + 3, end, out.entryPoint, used))
					return false;
				out.executionModel = op[1];
				for (size_t w = in.offset + 3 + used; w < end; ++w)
					interfaceIds.push_back(words[w]);
				haveEntry = true;
			}
			break;
		case OpTypeBool:
		case OpTypeInt:
		case OpTypeFloat:
			if (in.wordCount >= 2)
				types[op[1]] = { in.opcode, 1 };
			break;
		case OpTypeVector:
			if (in.wordCount >= 4)
				types[op[1]] = { in.opcode, op[3] };
			break;
		case OpTypeArray:
			if (in.wordCount >= 4)
				types[op[1]] = { in.opcode, op[2] };
			break;
		case OpTypePointer:
			if (in.wordCount >= 4)
				types[op[1]] = { in.opcode, op[3] };
			break;
		case OpVariable:
			if (in.wordCount >= 4)
				variables[op[2]] = { op[1], op[3] };
			break;
		case OpDecorate:
			if (in.wordCount >= 4 && op[2] == DecorationLocation)
				locations[op[1]] = static_cast<int32_t>(op[3]);
			else if (in.wordCount >= 4 && op[2] == DecorationBuiltIn)
				builtIns[op[1]] = static_cast<int32_t>(op[3]);
			break;
		case OpDecorateString:
			if (in.wordCount >= 4 && op[2] == DecorationUserSemantic)
			{
				std::string text;
				size_t used = 0;
				if (!readString(words, in.offset + 3, end, text, used))
					return false;
				semantics[op[1]] = text;
			}
			break;
		default:
			break;
		}
	}
	if (!haveEntry)
		return false;

	for (uint32_t id : interfaceIds)
	{
		const auto var = variables.find(id);
		if (var == variables.end())
			continue;
		const uint32_t storage = var->second.second;
		if (storage != static_cast<uint32_t>(StorageClass::Input) && storage != static_cast<uint32_t>(StorageClass::Output))
			continue; // SPIR-V 1.4 and later list every global here
		SInterfaceVariable v;
		v.id = id;
		v.storage = static_cast<StorageClass>(storage);
		if (locations.count(id))
			v.location = locations[id];
		if (builtIns.count(id))
			v.builtIn = builtIns[id];
		if (semantics.count(id))
			splitSemantic(semantics[id], v.semanticName, v.semanticIndex);

		const auto pointer = types.find(var->second.first);
		if (pointer != types.end() && pointer->second.opcode == OpTypePointer)
		{
			auto type = types.find(pointer->second.a);
			// Geometry inputs come as one element per vertex of the input primitive.
			if (type != types.end() && type->second.opcode == OpTypeArray && out.executionModel == ExecutionModelGeometry &&
				v.storage == StorageClass::Input)
				type = types.find(type->second.a);
			if (type != types.end() && type->second.opcode != OpTypeArray && type->second.opcode != OpTypePointer)
				v.componentCount = type->second.a;
		}
		out.variables.push_back(v);
	}
	return true;
}

bool setLocation(std::vector<uint32_t>& words, uint32_t variableId, uint32_t location)
{
	std::vector<SInstruction> code;
	if (!listInstructions(words.data(), words.size(), code))
		return false;
	for (const SInstruction& in : code)
	{
		uint32_t* op = words.data() + in.offset;
		if (in.opcode == OpDecorate && in.wordCount >= 4 && op[1] == variableId && op[2] == DecorationLocation)
		{
			op[3] = location;
			return true;
		}
	}
	return false;
}

bool addPointSizeOutput(std::vector<uint32_t>& words)
{
	std::vector<SInstruction> code;
	if (!listInstructions(words.data(), words.size(), code))
		return false;

	const SInstruction* entry = nullptr;
	size_t firstAnnotation = 0, firstFunction = 0;
	uint32_t floatType = 0, outputPointer = 0, one = 0;
	bool hasGeometryPointSize = false;
	for (const SInstruction& in : code)
	{
		const uint32_t* op = words.data() + in.offset;
		switch (in.opcode)
		{
		case OpEntryPoint:
			if (!entry && in.wordCount >= 4)
				entry = &in;
			break;
		case OpCapability:
			if (in.wordCount >= 2 && op[1] == CapabilityGeometryPointSize)
				hasGeometryPointSize = true;
			break;
		case OpDecorate:
		case OpMemberDecorate:
			if (in.opcode == OpDecorate && in.wordCount >= 4 && op[2] == DecorationBuiltIn && op[3] == BuiltInPointSize)
				return true; // already written (or at least declared) by the module
			if (in.opcode == OpMemberDecorate && in.wordCount >= 5 && op[3] == DecorationBuiltIn && op[4] == BuiltInPointSize)
				return true;
			// fall through
		case OpDecorationGroup:
		case OpGroupDecorate:
		case OpGroupMemberDecorate:
		case OpDecorateId:
		case OpDecorateString:
		case OpMemberDecorateString:
			if (!firstAnnotation)
				firstAnnotation = in.offset;
			break;
		case OpTypeFloat:
			if (!firstAnnotation)
				firstAnnotation = in.offset; // no decorations at all: they go before the types
			if (!floatType && in.wordCount == 3 && op[2] == 32)
				floatType = op[1];
			break;
		case OpTypePointer:
			if (floatType && !outputPointer && in.wordCount == 4 && op[2] == StorageOutput && op[3] == floatType)
				outputPointer = op[1];
			break;
		case OpConstant:
			if (floatType && !one && in.wordCount == 4 && op[1] == floatType && op[3] == 0x3f800000u)
				one = op[2];
			break;
		case OpFunction:
			if (!firstFunction)
				firstFunction = in.offset;
			break;
		default:
			if (!firstAnnotation && in.opcode >= 19 && in.opcode <= 39) // the first type declaration
				firstAnnotation = in.offset;
			break;
		}
	}
	if (!entry || !firstFunction || !firstAnnotation || firstAnnotation > firstFunction)
		return false;
	// The entry point lists one more variable, and up to four ids are new: neither its word
	// count (16 bits) nor the id bound may wrap.
	if (entry->wordCount >= 0xffffu || words[3] > 0xffffffffu - 4)
		return false;

	const uint32_t executionModel = words[entry->offset + 1];
	const uint32_t entryFunction = words[entry->offset + 2];
	uint32_t bound = words[3];
	auto newId = [&bound]() { return bound++; };

	// Declarations, appended after the last global declaration.
	std::vector<uint32_t> globals;
	if (!floatType)
	{
		floatType = newId();
		globals.insert(globals.end(), { makeHead(OpTypeFloat, 3), floatType, 32 });
	}
	if (!outputPointer)
	{
		outputPointer = newId();
		globals.insert(globals.end(), { makeHead(OpTypePointer, 4), outputPointer, StorageOutput, floatType });
	}
	if (!one)
	{
		one = newId();
		globals.insert(globals.end(), { makeHead(OpConstant, 4), floatType, one, 0x3f800000u });
	}
	const uint32_t variable = newId();
	globals.insert(globals.end(), { makeHead(OpVariable, 4), outputPointer, variable, StorageOutput });

	std::vector<uint32_t> out;
	out.reserve(words.size() + globals.size() + 32);
	out.insert(out.end(), words.begin(), words.begin() + HeaderWords);
	out[3] = bound;
	bool inEntryFunction = false;
	for (const SInstruction& in : code)
	{
		const uint32_t* op = words.data() + in.offset;
		if (in.offset == firstAnnotation)
		{
			out.insert(out.end(), { makeHead(OpDecorate, 4), variable, DecorationBuiltIn, BuiltInPointSize });
		}
		if (in.offset == firstFunction)
			out.insert(out.end(), globals.begin(), globals.end());
		if (in.opcode == OpFunction && in.wordCount >= 3 && op[2] == entryFunction)
			inEntryFunction = true;
		if (in.opcode == OpFunctionEnd)
			inEntryFunction = false;
		// A vertex stage's outputs are read when it returns, a geometry stage's at each emit.
		const bool emits = in.opcode == OpEmitVertex || in.opcode == OpEmitStreamVertex;
		if ((executionModel == ExecutionModelGeometry) ? emits : (inEntryFunction && in.opcode == OpReturn))
			out.insert(out.end(), { makeHead(OpStore, 3), variable, one });

		if (&in == entry)
		{
			out.push_back(makeHead(OpEntryPoint, in.wordCount + 1));
			out.insert(out.end(), op + 1, op + in.wordCount);
			out.push_back(variable);
			continue;
		}
		out.insert(out.end(), op, op + in.wordCount);
		if (in.opcode == OpCapability && executionModel == ExecutionModelGeometry && !hasGeometryPointSize)
		{
			// A geometry stage writing PointSize needs its capability.
			out.insert(out.end(), { makeHead(OpCapability, 2), CapabilityGeometryPointSize });
			hasGeometryPointSize = true;
		}
	}
	words.swap(out);
	return true;
}

} // namespace spirv
} // namespace rdkit
