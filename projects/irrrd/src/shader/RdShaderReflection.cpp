/*
 * Turns a SPIR-V module into an SRdShaderReflection that describes it in Direct3D terms.
 * readValidWords checks the header and runs the SPIR-V validator before spirv_cross parses
 * anything. CReflector::run walks the constant buffers in binding order: it sizes each with
 * Direct3D packing through SD3DType and describe, refuses oversized ones, allocates zeroed CPU
 * storage and an optional kit buffer, and lists every member, array element and structure member
 * as a variable. Textures and samplers get their registers by subtracting the binding bases, and
 * comparison samplers are found by a raw scan of the instruction words. Variables are sorted by
 * hash then name, textures and samplers by name, so the find methods can binary search; texture
 * slots and the output signature are built last.
 */
#include "RdShaderReflection.h"

#include "RdShaderBindings.h"
#include "RdSpirv.h"

#include <spirv-tools/libspirv.hpp>
#include <spirv_cross/spirv_cross.hpp>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace irr
{
namespace video
{
namespace
{

// 20 gives 32, 32 stays 32 and 0 stays 0.
uint64_t roundUp16(uint64_t n) { return (n + 15u) & ~uint64_t(15); }

// Direct3D's limits for one constant buffer: 4096 registers of 16 bytes. Code from a cache can
// declare anything that validates, such as an array of 2^28 elements; sizes are counted in 64
// bits and such a buffer is refused before a variable is made for each element.
const uint64_t MaxConstantBufferBytes = 4096 * 16;
// A buffer within the size limit still names at most one variable per 4 bytes, once for itself,
// once as an array element and once as a member of a structure element.
const uint64_t MaxConstantBufferVariables = 3 * MaxConstantBufferBytes / 4;

// Output longer than 1023 characters is cut, variable names included.
std::string format(const char* fmt, ...)
{
	char text[1024];
	va_list args;
	va_start(args, fmt);
	std::vsnprintf(text, sizeof(text), fmt, args);
	va_end(args);
	return text;
}

// findVariable's lower_bound compares with this same order, so the two must change together.
bool variableLess(const SShaderVariable& a, const SShaderVariable& b)
{
	if (a.hash != b.hash)
		return a.hash < b.hash;
	return a.name < b.name; // bytes as unsigned, then the shorter first
}

//! Direct3D's view of one type: the element with arrays taken off, and the element count.
struct SD3DType
{
	uint32_t type = 0;
	uint32_t variableClass = ERSVC_SCALAR;
	uint64_t elements = 1;    //!< 1 when not an array (all dimensions multiplied)
	bool isArray = false;
	uint64_t elementSize = 0; //!< Direct3D packed size of one element
	uint32_t rows = 1, columns = 1;

	//! In 64 bits, and held at 2^48 (far past any limit) so that adding an offset cannot wrap.
	uint64_t size() const
	{
		// Direct3D does not pad the last array element. float4 x[3]: element 16, stride 16, size
		// 2*16+16 = 48. float3 x[2]: element 12, stride 16, size 16+12 = 28.
		const uint64_t held = uint64_t(1) << 48;
		const uint64_t element = std::min(elementSize, held);
		if (!isArray || elements == 0)
			return element;
		// elements and the stride are below 2^32 and 2^48 + 16: the product needs no more care
		// than holding it once more
		const uint64_t stride = roundUp16(element);
		// Returns the cap when (elements-1)*stride would pass 2^48, before the multiplication is
		// done; an empty array has already returned at the check above.
		if (stride && elements - 1 > held / stride)
			return held;
		return std::min((elements - 1) * stride + element, held);
	}
	uint32_t stride() const { return isArray ? static_cast<uint32_t>(roundUp16(elementSize)) : 0; }
};

class CReflector
{
public:
	// spirv_cross parses the words here and throws on input it cannot handle; rdReflectShader
	// catches that. Words must outlive the reflector.
	CReflector(const uint32_t* words, size_t count) : Compiler(words, count), Words(words), WordCount(count) {}

	SRdShaderReflection* run(rdkit::IDevice* kit, std::string& errorText);

private:
	spirv_cross::Compiler Compiler;
	const uint32_t* Words;
	size_t WordCount;
	SRdShaderReflection* Result = nullptr;

	// Half counts as float; 39 is the code the comment names for double.
	uint32_t typeCode(const spirv_cross::SPIRType& t) const
	{
		using BT = spirv_cross::SPIRType;
		switch (t.basetype)
		{
		case BT::Boolean:
			return ERSVT_BOOL;
		case BT::Int:
			return ERSVT_INT;
		case BT::UInt:
			return ERSVT_UINT;
		case BT::Float:
		case BT::Half:
			return ERSVT_FLOAT;
		case BT::Double:
			return 39; // D3D_SVT_DOUBLE
		default:
			return 0; // D3D_SVT_VOID: structures and anything Direct3D has no constant type for
		}
	}

	//! The type of member `index` of `structType` in Direct3D's terms.
	SD3DType describe(const spirv_cross::SPIRType& structType, uint32_t index) const
	{
		// Array dimensions are multiplied: unsized or non-literal dimensions count as 1, and the
		// product is held at UINT32_MAX. float4 a[2][3] gives 6 elements.
		const spirv_cross::SPIRType* t = &Compiler.get_type(structType.member_types[index]);
		const bool rowMajor = Compiler.has_member_decoration(structType.self, index, spv::DecorationRowMajor);
		SD3DType d;
		if (!t->array.empty())
		{
			d.isArray = true;
			for (size_t i = 0; i < t->array.size(); ++i)
				d.elements = std::min<uint64_t>(d.elements * ((t->array_size_literal[i] && t->array[i] > 0) ? t->array[i] : 1),
					UINT32_MAX);
			while (!t->array.empty())
				t = &Compiler.get_type(t->parent_type);
		}
		d.type = typeCode(*t);
		const uint32_t scalar = t->width == 64 ? 8 : 4;
		if (t->basetype == spirv_cross::SPIRType::Struct)
		{
			d.variableClass = ERSVC_STRUCT;
			// A structure's element size is the furthest end of any member. The loop stops once
			// that passes the buffer limit, which bounds the work for huge nested types.
			for (uint32_t m = 0; m < t->member_types.size() && d.elementSize <= MaxConstantBufferBytes; ++m)
				d.elementSize = std::max(d.elementSize, Compiler.type_struct_member_offset(*t, m) + describe(*t, m).size());
		}
		else if (t->columns > 1)
		{
			// glslang turns an HLSL RxC matrix into R SPIR-V columns of C components, and the
			// HLSL default (column_major) into RowMajor: each HLSL column is one register then.
			d.variableClass = rowMajor ? ERSVC_MATRIX_COLUMNS : ERSVC_MATRIX_ROWS;
			d.rows = t->columns;
			d.columns = t->vecsize;
			// HLSL float4x3 (column_major by default) arrives as 4 SPIR-V columns of 3 components
			// with RowMajor, so rows 4 and columns 3. Its size is (3-1)*16 + 4*4 = 48: three
			// registers, one per HLSL column.
			d.elementSize = rowMajor ? (d.columns - 1) * 16u + d.rows * scalar : (d.rows - 1) * 16u + d.columns * scalar;
		}
		else
		{
			d.variableClass = t->vecsize > 1 ? ERSVC_VECTOR : ERSVC_SCALAR;
			d.columns = t->vecsize;
			// float3 gives 3*4 = 12 bytes; double2 gives 16.
			d.elementSize = t->vecsize * scalar;
		}
		return d;
	}

	// The hash is taken here with rdShaderNameHash, so sorting and lookup use the same value.
	void addVariable(SShaderBuffer* buffer, const std::string& name, uint32_t offset, uint32_t size, uint32_t type,
		uint32_t variableClass)
	{
		SShaderVariable v;
		v.buffer = buffer;
		v.name = name;
		v.hash = rdShaderNameHash(name.c_str());
		v.offset = offset;
		v.size = size;
		v.type = type;
		v.variableClass = variableClass;
		Result->variables.push_back(v);
	}

	void addBufferVariables(SShaderBuffer* buffer, const spirv_cross::SPIRType& block)
	{
		for (uint32_t i = 0; i < block.member_types.size(); ++i)
		{
			const std::string name = format("%s", Compiler.get_member_name(block.self, i).c_str());
			const uint32_t start = Compiler.type_struct_member_offset(block, i);
			const SD3DType d = describe(block, i);
			addVariable(buffer, name, start, static_cast<uint32_t>(d.size()), d.type, d.variableClass);
			// Scalars, vectors and matrices get one variable. An array adds one per element, and a
			// structure adds one per member (per element for arrays of structures). The counts
			// match the pre-count in run, which keeps the total bounded.
			if (!d.isArray && d.variableClass != ERSVC_STRUCT)
				continue;

			const spirv_cross::SPIRType* element = &Compiler.get_type(block.member_types[i]);
			while (!element->array.empty())
				element = &Compiler.get_type(element->parent_type);
			// float4 arr[3] at offset 32 gives "arr" at 32 with size 48, then "arr[0]" at 32,
			// "arr[1]" at 48 and "arr[2]" at 64, each of size 16.
			for (uint32_t e = 0; e < static_cast<uint32_t>(d.elements); ++e)
			{
				const uint32_t base = start + e * d.stride();
				if (d.isArray)
					addVariable(buffer, format("%s[%d]", name.c_str(), static_cast<int>(e)), base, d.stride(), d.type,
						d.variableClass);
				if (d.variableClass != ERSVC_STRUCT)
					continue;
				for (uint32_t m = 0; m < element->member_types.size(); ++m)
				{
					const std::string memberName = Compiler.get_member_name(element->self, m);
					const std::string full = d.isArray ?
						format("%s[%d].%s", name.c_str(), static_cast<int>(e), memberName.c_str()) :
						format("%s.%s", name.c_str(), memberName.c_str());
					const SD3DType md = describe(*element, m);
					// Structure members of another type, such as nested structures or doubles, are
					// recorded as errors and left out; reflection still succeeds.
					if (md.type != ERSVT_BOOL && md.type != ERSVT_INT && md.type != ERSVT_FLOAT && md.type != ERSVT_UINT)
					{
						Result->errors.push_back(format("Unsupported Type=%d for shader struct member %s", md.type, full.c_str()));
						continue;
					}
					// The size here is unpacked, rows*columns*4: a float3x3 member gets 36.
					addVariable(buffer, full, base + Compiler.type_struct_member_offset(*element, m),
						md.rows * md.columns * 4, md.type, md.variableClass);
				}
			}
		}
	}

	// The product of the literal array dimensions; Texture2D t[4] takes 4 registers, and a
	// non-array takes 1.
	uint32_t registerCount(const spirv_cross::Resource& r) const
	{
		const spirv_cross::SPIRType& t = Compiler.get_type(r.type_id);
		uint32_t count = 1;
		for (size_t i = 0; i < t.array.size(); ++i)
			count *= (t.array_size_literal[i] && t.array[i] > 0) ? t.array[i] : 1;
		return count;
	}

	// Binding minus the class base: a sampler at binding 35 is s3. A binding below the base gives
	// a negative register.
	int32_t registerOf(const spirv_cross::Resource& r, uint32_t base) const
	{
		return static_cast<int32_t>(Compiler.get_decoration(r.id, spv::DecorationBinding)) - static_cast<int32_t>(base);
	}

	// Multisampled images, cube arrays and any dimension other than 2D, cube and 3D become Other.
	ERdTextureViewType viewType(const spirv_cross::Resource& r) const
	{
		const spirv_cross::SPIRType& t = Compiler.get_type(r.base_type_id);
		if (t.image.ms)
			return ERdTextureViewType::Other;
		switch (t.image.dim)
		{
		case spv::Dim2D:
			return t.image.arrayed ? ERdTextureViewType::Texture2DArray : ERdTextureViewType::Texture2D;
		case spv::DimCube:
			return t.image.arrayed ? ERdTextureViewType::Other : ERdTextureViewType::TextureCube;
		case spv::Dim3D:
			return ERdTextureViewType::Texture3D;
		default:
			return ERdTextureViewType::Other;
		}
	}

	// reg 30 with count 4 sets only bits 30 and 31; negative registers set nothing.
	static void addToMask(uint32_t& mask, int32_t reg, uint32_t count)
	{
		for (uint32_t i = 0; i < count; ++i)
		{
			const int64_t r = static_cast<int64_t>(reg) + i;
			if (r >= 0 && r < 32) // registers beyond the mask have no bit
				mask |= 1u << r;
		}
	}

	void addTexture(const spirv_cross::Resource& r, const std::string& name, int32_t reg)
	{
		SShaderTexture t;
		t.name = name;
		t.registerIndex = reg;
		t.viewType = viewType(r);
		Result->textures.push_back(t);
		addToMask(Result->textureMask, reg, registerCount(r));
	}

	void addSampler(const spirv_cross::Resource& r, const std::string& name, int32_t reg, bool comparison)
	{
		SShaderSampler s;
		s.name = name;
		s.registerIndex = reg;
		s.comparison = comparison;
		Result->samplers.push_back(s);
		addToMask(Result->samplerMask, reg, registerCount(r));
		if (comparison)
			addToMask(Result->comparisonSamplerMask, reg, registerCount(r));
	}

	std::set<uint32_t> findComparisonSamplers() const;
	void addOutputs();
};

//! Variables whose sampler takes part in a depth comparison (SampleCmp and friends): the
//! sampled image of such an instruction is traced back through OpSampledImage to the load of
//! the sampler (or of the combined image-sampler) variable.
std::set<uint32_t> CReflector::findComparisonSamplers() const
{
	// Word 0 of each instruction holds the word count in its high half and the opcode in its low
	// half; the scan starts past the five-word header.
	const uint32_t OpLoad = 61, OpCopyObject = 83, OpSampledImage = 86;
	std::map<uint32_t, uint32_t> loads, copies, samplerOf;
	std::set<uint32_t> comparison;
	std::vector<uint32_t> drefImages;
	size_t pos = 5;
	while (pos < WordCount)
	{
		const uint32_t count = Words[pos] >> 16, opcode = Words[pos] & 0xffffu;
		// A zero count would loop forever, and a count past the end would read beyond the words,
		// so either ends the scan.
		if (count == 0 || count > WordCount - pos)
			break;
		const uint32_t* op = Words + pos;
		// OpLoad maps its result (word 2) to the pointer it loads (word 3); OpSampledImage maps
		// its result to its sampler operand (word 4). For each opcode in the list, word 3 is the
		// sampled image operand.
		if (opcode == OpLoad && count >= 4)
			loads[op[2]] = op[3];
		else if (opcode == OpCopyObject && count >= 4)
			copies[op[2]] = op[3];
		else if (opcode == OpSampledImage && count >= 5)
			samplerOf[op[2]] = op[4];
		else if (count >= 5 && (opcode == 89 || opcode == 90 || opcode == 93 || opcode == 94 || opcode == 97 ||
			opcode == 307 || opcode == 308 || opcode == 311 || opcode == 312 || opcode == 316))
			drefImages.push_back(op[3]);
		pos += count;
	}
	// Follows copy chains back to their source, with at most 64 steps so a cycle cannot hang.
	auto follow = [&copies](uint32_t id) {
		for (int guard = 0; guard < 64 && copies.count(id); ++guard)
			id = copies[id];
		return id;
	};
	// With separate objects, the sampled image leads to its sampler value and that load to the
	// sampler variable. A combined image-sampler is itself the loaded value, so samplerOf misses
	// and loads gives the variable directly.
	for (uint32_t image : drefImages)
	{
		uint32_t id = follow(image);
		if (samplerOf.count(id))
			id = follow(samplerOf[id]);
		if (loads.count(id))
			comparison.insert(loads[id]);
	}
	return comparison;
}

//! The output signature: the position first, then the outputs by location, then the other
//! built-ins that carry a semantic (PSIZE, DEPTH); registers in that order.
void CReflector::addOutputs()
{
	// An unreadable interface leaves the outputs empty without an error.
	rdkit::spirv::SModuleInterface io;
	if (!rdkit::spirv::readInterface(Words, WordCount, io))
		return;
	std::vector<const rdkit::spirv::SInterfaceVariable*> position, located, builtIns;
	for (const auto& v : io.variables)
	{
		// Only scalar or vector outputs of 1 to 4 components enter the signature.
		if (v.storage != rdkit::spirv::StorageClass::Output || v.componentCount == 0 || v.componentCount > 4)
			continue;
		// builtIn 0 is taken as the position. Other built-ins need a semantic, and outputs with
		// neither location nor semantic are dropped.
		if (v.builtIn == 0)
			position.push_back(&v);
		else if (v.location >= 0)
			located.push_back(&v);
		else if (!v.semanticName.empty())
			builtIns.push_back(&v);
	}
	// Stable, so outputs with equal locations keep their interface order.
	std::stable_sort(located.begin(), located.end(),
		[](const rdkit::spirv::SInterfaceVariable* a, const rdkit::spirv::SInterfaceVariable* b) { return a->location < b->location; });
	std::vector<const rdkit::spirv::SInterfaceVariable*> all(position);
	all.insert(all.end(), located.begin(), located.end());
	all.insert(all.end(), builtIns.begin(), builtIns.end());
	for (const auto* v : all)
	{
		SShaderIOParam p;
		p.semanticName = v->semanticName.empty() ? std::string("SV_POSITION") : v->semanticName;
		p.semanticIndex = v->semanticIndex;
		// The register is the place in the list: with the position, TEXCOORD0 at location 0 and
		// COLOR0 at location 1, the registers are 0, 1 and 2.
		p.registerIndex = static_cast<uint32_t>(Result->outputs.size());
		// 3 components give 0b111 = 7; the point geometry shader counts these bits back.
		p.mask = static_cast<uint8_t>((1u << v->componentCount) - 1u);
		Result->outputs.push_back(p);
	}
}

SRdShaderReflection* CReflector::run(rdkit::IDevice* kit, std::string& errorText)
{
	// Held by unique_ptr, so each early return deletes the partial reflection and every buffer
	// already attached to it.
	std::unique_ptr<SRdShaderReflection> result(new SRdShaderReflection());
	Result = result.get();
	// Only the resources the entry point reaches are listed.
	const spirv_cross::ShaderResources resources = Compiler.get_shader_resources(Compiler.get_active_interface_variables());

	// Constant buffers in register order, as Direct3D lists its bound resources.
	std::vector<spirv_cross::Resource> buffers(resources.uniform_buffers.begin(), resources.uniform_buffers.end());
	std::stable_sort(buffers.begin(), buffers.end(), [this](const spirv_cross::Resource& a, const spirv_cross::Resource& b) {
		return Compiler.get_decoration(a.id, spv::DecorationBinding) < Compiler.get_decoration(b.id, spv::DecorationBinding);
	});
	for (const spirv_cross::Resource& r : buffers)
	{
		const spirv_cross::SPIRType& block = Compiler.get_type(r.base_type_id);
		SShaderBuffer* buffer = new SShaderBuffer();
		Result->buffers.push_back(buffer);
		buffer->name = Compiler.get_name(r.base_type_id);
		if (buffer->name.empty())
			buffer->name = r.name;
		if (buffer->name == "$Global")
			buffer->name = "$Globals"; // Direct3D's name for loose globals
		// A binding below the constant buffer base is clamped to register 0.
		buffer->registerIndex = static_cast<uint32_t>(std::max(0, registerOf(r, RdConstantBufferBindingBase)));
		uint64_t size = 0;
		uint64_t variables = 0;
		// Sizes and variable counts are checked before any variable is made. float4 a[10] counts
		// 1+10*1 = 11; struct { float x, y; } s[2] counts 1+2*(1+2) = 7. The early break refuses a
		// 2^28-element array after a single member.
		for (uint32_t i = 0; i < block.member_types.size(); ++i)
		{
			const SD3DType d = describe(block, i);
			size = std::max(size, Compiler.type_struct_member_offset(block, i) + d.size());
			const spirv_cross::SPIRType* element = &Compiler.get_type(block.member_types[i]);
			while (!element->array.empty())
				element = &Compiler.get_type(element->parent_type);
			const uint64_t perElement = (d.isArray ? 1 : 0) + (d.variableClass == ERSVC_STRUCT ? element->member_types.size() : 0);
			variables += 1 + d.elements * perElement;
			if (size > MaxConstantBufferBytes || variables > MaxConstantBufferVariables)
				break;
		}
		if (size > MaxConstantBufferBytes || variables > MaxConstantBufferVariables)
		{
			errorText = format("Could not reflect shader: constant buffer %s is larger than a constant buffer may be "
				"(4096 registers of 16 bytes)", buffer->name.c_str());
			return nullptr;
		}
		// A 20-byte buffer becomes 32. At least 16 bytes are allocated, always a multiple of the
		// 16-byte alignment aligned_alloc takes, and zero-filled.
		buffer->size = static_cast<int32_t>(roundUp16(size));
		const size_t bytes = std::max<size_t>(16, static_cast<size_t>(buffer->size));
		buffer->data = static_cast<uint8_t*>(std::aligned_alloc(16, bytes));
		if (!buffer->data)
		{
			errorText = "Could not reflect shader: out of memory";
			return nullptr;
		}
		std::memset(buffer->data, 0, bytes);
		// With a null kit only the CPU copy is made.
		if (kit)
		{
			buffer->buffer = kit->createConstantBuffer(static_cast<uint32_t>(buffer->size), buffer->name.c_str());
			if (!buffer->buffer)
			{
				errorText = format("Could not create constant buffer %s", buffer->name.c_str());
				return nullptr;
			}
		}
		addBufferVariables(buffer, block);
	}

	// Computed once and shared by separate and combined samplers.
	const std::set<uint32_t> comparison = findComparisonSamplers();
	for (const spirv_cross::Resource& r : resources.separate_images)
		addTexture(r, r.name, registerOf(r, RdTextureBindingBase));
	for (const spirv_cross::Resource& r : resources.separate_samplers)
		addSampler(r, r.name, registerOf(r, RdSamplerBindingBase), comparison.count(r.id) != 0);
	// A Direct3D 9 sampler2D is one texture and one sampler of the same name and register.
	for (const spirv_cross::Resource& r : resources.sampled_images)
	{
		// Combined samplers bind in the texture range, so the texture base gives their register.
		const int32_t reg = registerOf(r, RdTextureBindingBase);
		addTexture(r, r.name, reg);
		addSampler(r, r.name, reg, comparison.count(r.id) != 0);
	}

	// These orders must match the comparators in findVariable, findTexture and findSampler.
	std::sort(Result->variables.begin(), Result->variables.end(), variableLess);
	auto byName = [](const auto& a, const auto& b) { return a.name < b.name; };
	std::stable_sort(Result->samplers.begin(), Result->samplers.end(), byName);
	std::stable_sort(Result->textures.begin(), Result->textures.end(), byName);

	// Runs after sorting, because it looks textures up by binary search.
	rdBuildTextureSlots(*Result);
	addOutputs();
	// Cleared so the reflector holds no pointer into the object it hands out.
	Result = nullptr;
	return result.release();
}

} // namespace

// data comes from aligned_alloc, so free releases it; the kit buffer is dropped once.
SShaderBuffer::~SShaderBuffer()
{
	std::free(data);
	if (buffer)
		buffer->drop();
}

SRdShaderReflection::~SRdShaderReflection()
{
	for (SShaderBuffer* b : buffers)
		delete b;
}

// Starts at 5381 and multiplies by 33 before adding each byte: "a" gives 5381*33+97 = 177670. Null
// and empty names both give 5381.
uint32_t rdShaderNameHash(const char* name)
{
	uint32_t hash = 5381;
	for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); c && *c; ++c)
		hash = hash * 33u + *c;
	return hash;
}

// Maps sampler registers 0 to 7 to the register of the texture with the same name. Samplers
// without such a texture are skipped, and out-of-range registers add an error instead of failing.
void rdBuildTextureSlots(SRdShaderReflection& reflection)
{
	for (const SShaderSampler& s : reflection.samplers)
	{
		const SShaderTexture* t = reflection.findTexture(s.name.c_str());
		if (!t)
			continue;
		if (s.registerIndex < 0 || s.registerIndex > 7 || t->registerIndex < 0)
			reflection.errors.push_back(format("sampler/texture lookup error: out of bound: sampler_index=%d texture_index=%d",
				s.registerIndex, t->registerIndex));
		else
			reflection.textureSlots[s.registerIndex] = t->registerIndex;
	}
}

int32_t SRdShaderReflection::findVariable(const char* name) const
{
	if (!name)
		return -1;
	// Looked up for every constant set by name while drawing: compared in place, without
	// making a variable (and a string) for the key.
	const uint32_t hash = rdShaderNameHash(name);
	const auto it = std::lower_bound(variables.begin(), variables.end(), name,
		[hash](const SShaderVariable& variable, const char* key) {
			if (variable.hash != hash)
				return variable.hash < hash;
			return variable.name.compare(key) < 0;
		});
	// lower_bound gives the first entry not below the key, so both hash and name must match to
	// count as found.
	if (it == variables.end() || it->hash != hash || it->name.compare(name) != 0)
		return -1;
	return static_cast<int32_t>(it - variables.begin());
}

const SShaderTexture* SRdShaderReflection::findTexture(const char* name) const
{
	if (!name)
		return nullptr;
	const auto it = std::lower_bound(textures.begin(), textures.end(), name,
		[](const SShaderTexture& t, const char* n) { return t.name < n; });
	return (it != textures.end() && it->name == name) ? &*it : nullptr;
}

const SShaderSampler* SRdShaderReflection::findSampler(const char* name) const
{
	if (!name)
		return nullptr;
	const auto it = std::lower_bound(samplers.begin(), samplers.end(), name,
		[](const SShaderSampler& s, const char* n) { return s.name < n; });
	return (it != samplers.end() && it->name == name) ? &*it : nullptr;
}

namespace
{

// At least 20 bytes (the five-word header) and whole words. The copy gives the validator aligned
// words, and the magic number must read in host byte order. The validator's messages are
// discarded.
bool readValidWords(const void* code, size_t size, std::vector<uint32_t>& words)
{
	if (!code || size < 20 || size % 4 != 0)
		return false;
	words.resize(size / 4);
	std::memcpy(words.data(), code, size);
	if (words[0] != 0x07230203u)
		return false;
	spvtools::SpirvTools validator(SPV_ENV_VULKAN_1_1);
	validator.SetMessageConsumer([](spv_message_level_t, const char*, const spv_position_t&, const char*) {});
	return validator.Validate(words);
}

} // namespace

// Runs the same checks reflection would and discards the words.
bool rdIsValidShaderCode(const void* code, size_t size)
{
	std::vector<uint32_t> words;
	return readValidWords(code, size, words);
}

SRdShaderReflection* rdReflectShader(const void* code, size_t size, rdkit::IDevice* kit, std::string& errorText)
{
	errorText.clear();
	// Code may come from a cache file: the reflection library trusts its input, the validator
	// does not, so nothing malformed gets past it.
	std::vector<uint32_t> words;
	if (!readValidWords(code, size, words))
	{
		errorText = "Could not reflect shader";
		return nullptr;
	}
	// Exceptions from spirv_cross parsing and from run become an error text instead of leaving
	// this function.
	try
	{
		CReflector reflector(words.data(), words.size());
		return reflector.run(kit, errorText);
	}
	catch (const std::exception& e)
	{
		errorText = std::string("Could not reflect shader: ") + e.what();
		return nullptr;
	}
}

} // namespace video
} // namespace irr
