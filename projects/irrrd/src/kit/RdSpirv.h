// Reading and patching the parts of a SPIR-V module that linking stages by HLSL semantic needs:
// the entry point's stage inputs and outputs with their locations, built-ins and semantics.
#ifndef RD_SPIRV_H_INCLUDED
#define RD_SPIRV_H_INCLUDED

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rdkit
{
namespace spirv
{

enum class StorageClass : uint32_t { Input = 1, Output = 3 };

//! One stage input or output of the entry point.
struct SInterfaceVariable
{
	uint32_t id = 0;
	StorageClass storage = StorageClass::Input;
	int32_t location = -1;  //!< -1: none
	int32_t builtIn = -1;   //!< the SPIR-V BuiltIn code, -1: none
	//! The HLSL semantic, upper-cased, with its index split off ("TEXCOORD3" -> "TEXCOORD", 3);
	//! empty when the module carries none.
	std::string semanticName;
	uint32_t semanticIndex = 0;
	uint32_t componentCount = 0; //!< of a scalar or vector type; 0 for anything else
};

struct SModuleInterface
{
	std::string entryPoint;
	uint32_t executionModel = 0; //!< SPIR-V ExecutionModel (0 vertex, 3 geometry, 4 fragment)
	std::vector<SInterfaceVariable> variables;
};

//! Reads the first entry point's interface. False for words that are not a SPIR-V module or
//! whose instructions run past the end.
bool readInterface(const uint32_t* words, size_t wordCount, SModuleInterface& out);

//! Splits a semantic into its name (upper-cased) and trailing decimal index.
void splitSemantic(const std::string& semantic, std::string& name, uint32_t& index);

//! Sets the Location decoration of a variable that already has one. False when it has none.
bool setLocation(std::vector<uint32_t>& words, uint32_t variableId, uint32_t location);

//! Gives the entry point a float output decorated BuiltIn PointSize that holds 1.0 at every
//! return of the entry function, or for a geometry stage at every emitted vertex (point lists
//! then rasterise one-pixel points, as Direct3D draws them). A module that already declares PointSize is left unchanged. False for words
//! that are not a readable module.
bool addPointSizeOutput(std::vector<uint32_t>& words);

} // namespace spirv
} // namespace rdkit

#endif
