/*
 * Patches a glslang SPIR-V module so Direct3D 9 semantics act as the Direct3D compiler maps them.
 * Chosen variables get their Location decoration turned into a BuiltIn, pixel COLOR outputs get
 * new Locations, a depth-writing shader gets the DepthReplacing mode, and a narrow FragCoord input
 * is widened to float4. rdApplyDx9Semantics reads the interface to choose variables, edits words
 * in place where sizes stay the same, inserts the execution mode, then calls widenToVec4, which
 * rebuilds the module. walk supplies the instruction offsets and has to run again after any edit
 * that changes sizes.
 */
#include "RdSpirvFixups.h"

#include "RdSpirv.h"

#include <map>

namespace irr
{
namespace video
{
namespace
{

const uint32_t OpEntryPoint = 15;
const uint32_t OpExecutionMode = 16;
const uint32_t OpTypeVector = 23;
const uint32_t OpTypePointer = 32;
const uint32_t OpFunction = 54;
const uint32_t OpVariable = 59;
const uint32_t OpLoad = 61;
const uint32_t OpVectorShuffle = 79;
const uint32_t OpCompositeExtract = 81;
const uint32_t OpDecorate = 71;
const uint32_t DecorationBuiltIn = 11;
const uint32_t DecorationLocation = 30;
const uint32_t ExecutionModeDepthReplacing = 12;
const uint32_t StorageInput = 1;

const int32_t BuiltInPosition = 0;
const int32_t BuiltInPointSize = 1;
const int32_t BuiltInFragCoord = 15;
const int32_t BuiltInFragDepth = 22;

// An instruction's first word: word count in the high 16 bits, opcode in the low 16, as SPIR-V
// encodes it.
uint32_t head(uint32_t opcode, uint32_t count) { return (count << 16) | opcode; }

struct SInstruction
{
	size_t offset;
	uint32_t opcode;
	uint32_t count;
};

bool walk(const std::vector<uint32_t>& words, std::vector<SInstruction>& out)
{
	// Instructions start after the five-word header; a zero count, or one running past the end,
	// marks the module unreadable instead of looping or overrunning.
	size_t pos = 5;
	while (pos < words.size())
	{
		const uint32_t count = words[pos] >> 16;
		if (count == 0 || count > words.size() - pos)
			return false;
		out.push_back({ pos, words[pos] & 0xffffu, count });
		pos += count;
	}
	return true;
}

bool hasBuiltIn(const rdkit::spirv::SModuleInterface& io, rdkit::spirv::StorageClass storage, int32_t builtIn)
{
	for (const auto& v : io.variables)
		if (v.storage == storage && v.builtIn == builtIn)
			return true;
	return false;
}

//! Rebuilds the module with the input variable `var` (a float scalar or vector of `count` < 4
//! components) declared as the float4 FragCoord needs, every whole load of it narrowed back.
bool widenToVec4(std::vector<uint32_t>& words, uint32_t var, uint32_t count)
{
	std::vector<SInstruction> code;
	if (!walk(words, code))
		return false;

	// The variable's declared value type and its float component type.
	uint32_t pointerType = 0, valueType = 0, floatType = 0;
	for (const SInstruction& in : code)
		if (in.opcode == OpVariable && in.count >= 4 && words[in.offset + 2] == var)
			pointerType = words[in.offset + 1];
	for (const SInstruction& in : code)
		if (in.opcode == OpTypePointer && in.count >= 4 && words[in.offset + 1] == pointerType)
			valueType = words[in.offset + 3];
	// For a scalar the value type is already the float type; for a vector the loop below replaces
	// it with the component type.
	floatType = valueType;
	for (const SInstruction& in : code)
		if (in.opcode == OpTypeVector && in.count >= 4 && words[in.offset + 1] == valueType)
			floatType = words[in.offset + 2];
	if (!pointerType || !valueType)
		return false;

	uint32_t vec4Type = 0, vec4Pointer = 0;
	for (const SInstruction& in : code)
	{
		const uint32_t* op = words.data() + in.offset;
		if (in.opcode == OpTypeVector && in.count >= 4 && op[2] == floatType && op[3] == 4 && !vec4Type)
			vec4Type = op[1];
	}
	for (const SInstruction& in : code)
	{
		const uint32_t* op = words.data() + in.offset;
		if (vec4Type && in.opcode == OpTypePointer && in.count >= 4 && op[2] == StorageInput && op[3] == vec4Type)
			vec4Pointer = op[1];
	}

	// New ids are taken from the header's id bound, which is written back once all have been
	// taken.
	uint32_t bound = words[3];
	std::vector<uint32_t> declarations;
	if (!vec4Type)
	{
		vec4Type = bound++;
		declarations.insert(declarations.end(), { head(OpTypeVector, 4), vec4Type, floatType, 4 });
	}
	if (!vec4Pointer)
	{
		vec4Pointer = bound++;
		declarations.insert(declarations.end(), { head(OpTypePointer, 4), vec4Pointer, StorageInput, vec4Type });
	}

	// The variable moves behind the last global declaration, so that the types it now uses
	// (old or new) are declared before it.
	std::vector<uint32_t> out(words.begin(), words.begin() + 5);
	bool moved = false;
	for (const SInstruction& in : code)
	{
		const uint32_t* op = words.data() + in.offset;
		if (in.opcode == OpVariable && in.count >= 4 && op[2] == var)
			continue;
		// Global declarations end at the first function, so the new types and the re-typed
		// variable go just before it; a module with no function fails.
		if (in.opcode == OpFunction && !moved)
		{
			out.insert(out.end(), declarations.begin(), declarations.end());
			out.insert(out.end(), { head(OpVariable, 4), vec4Pointer, var, StorageInput });
			moved = true;
		}
		if (in.opcode == OpLoad && in.count >= 4 && op[3] == var)
		{
			// Each load reads the whole float4 into a fresh id, then rebuilds the original result
			// id with its original type, so later uses need no change. For count 2 this is a
			// 7-word OpVectorShuffle picking components 0 and 1 of the wide value.
			const uint32_t wide = bound++;
			out.push_back(head(OpLoad, in.count));
			out.insert(out.end(), { vec4Type, wide });
			out.insert(out.end(), op + 3, op + in.count);
			if (count == 1)
				out.insert(out.end(), { head(OpCompositeExtract, 5), op[1], op[2], wide, 0 });
			else
			{
				out.insert(out.end(), { head(OpVectorShuffle, 5 + count), op[1], op[2], wide, wide });
				for (uint32_t c = 0; c < count; ++c)
					out.push_back(c);
			}
			continue;
		}
		out.insert(out.end(), op, op + in.count);
	}
	if (!moved)
		return false;
	out[3] = bound;
	words.swap(out);
	return true;
}

} // namespace

bool rdApplyDx9Semantics(std::vector<uint32_t>& words, ERdShaderStage stage)
{
	using rdkit::spirv::StorageClass;
	rdkit::spirv::SModuleInterface io;
	if (!rdkit::spirv::readInterface(words.data(), words.size(), io))
		return false;

	std::map<uint32_t, int32_t> builtIns;  // variable -> the built-in its Location turns into
	std::map<uint32_t, uint32_t> locations; // variable -> its new Location
	uint32_t widenVar = 0, widenCount = 0;
	bool depthReplacing = false;
	for (const auto& v : io.variables)
	{
		// Variables already built in, or without a Location, are left as they are.
		if (v.builtIn >= 0 || v.location < 0)
			continue;
		const bool output = v.storage == StorageClass::Output;
		if (stage == ERdShaderStage::Vertex && output)
		{
			if (v.semanticName == "POSITION" && v.semanticIndex == 0 && v.componentCount == 4 &&
				!hasBuiltIn(io, StorageClass::Output, BuiltInPosition))
				builtIns[v.id] = BuiltInPosition;
			else if (v.semanticName == "PSIZE" && v.semanticIndex == 0 && v.componentCount == 1 &&
				!hasBuiltIn(io, StorageClass::Output, BuiltInPointSize))
				builtIns[v.id] = BuiltInPointSize;
		}
		else if (stage == ERdShaderStage::Pixel && !output)
		{
			// A POSITION input of any width becomes FragCoord; a float2 one, for example, is also
			// recorded for widening after the decorations are rewritten.
			if (v.semanticName == "POSITION" && v.semanticIndex == 0 && v.componentCount >= 1 &&
				!hasBuiltIn(io, StorageClass::Input, BuiltInFragCoord))
			{
				builtIns[v.id] = BuiltInFragCoord;
				if (v.componentCount < 4)
				{
					widenVar = v.id;
					widenCount = v.componentCount;
				}
			}
		}
		else if (stage == ERdShaderStage::Pixel && output)
		{
			// COLORn takes Location n whatever its width.
			if (v.semanticName == "COLOR")
				locations[v.id] = v.semanticIndex;
			else if (v.semanticName == "DEPTH" && v.semanticIndex == 0 && v.componentCount == 1 &&
				!hasBuiltIn(io, StorageClass::Output, BuiltInFragDepth))
			{
				builtIns[v.id] = BuiltInFragDepth;
				depthReplacing = true;
			}
		}
	}
	// With nothing to change, the words are returned untouched.
	if (builtIns.empty() && locations.empty())
		return true;

	for (const auto& l : locations)
		rdkit::spirv::setLocation(words, l.first, l.second);

	// Walking happens only after the Location edits, so the offsets match the words as they now
	// stand.
	std::vector<SInstruction> code;
	if (!walk(words, code))
		return false;
	size_t afterEntryPoints = 0;
	uint32_t entryFunction = 0;
	for (const SInstruction& in : code)
	{
		uint32_t* op = words.data() + in.offset;
		if (in.opcode == OpEntryPoint && in.count >= 3)
		{
			afterEntryPoints = in.offset + in.count;
			if (!entryFunction)
				entryFunction = op[2];
		}
		// Location and BuiltIn decorations are both four words long, so the rewrite happens in
		// place and no offsets move.
		if (in.opcode == OpDecorate && in.count == 4 && op[2] == DecorationLocation && builtIns.count(op[1]))
		{
			op[2] = DecorationBuiltIn;
			op[3] = static_cast<uint32_t>(builtIns[op[1]]);
		}
	}
	// SPIR-V places execution modes after all entry points, so the mode goes right after the last
	// one and names the first entry function. Vulkan needs DepthReplacing for a shader that writes
	// FragDepth. Inserting only after the loop keeps the recorded offsets valid while it runs.
	if (depthReplacing && afterEntryPoints)
	{
		const uint32_t mode[] = { head(OpExecutionMode, 3), entryFunction, ExecutionModeDepthReplacing };
		words.insert(words.begin() + static_cast<std::ptrdiff_t>(afterEntryPoints), mode, mode + 3);
	}
	// Widening runs last because it rebuilds the module and takes fresh offsets from its own walk.
	if (widenVar)
		return widenToVec4(words, widenVar, widenCount);
	return true;
}

} // namespace video
} // namespace irr
