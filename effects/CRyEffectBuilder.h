// Turns an effect definition into the value slots and techniques of a run-time effect: compiles
// one shader material per pass, binds every shader constant to the first bind that answers its
// semantic, places the samplers in texture layers, reads the depth and point-size states and
// loads the sampler textures. Lives only during the effect's construction.
#ifndef C_RY_EFFECT_BUILDER_H_INCLUDED
#define C_RY_EFFECT_BUILDER_H_INCLUDED

#include "SRyEffectMacro.h"
#include "SRyFxRecords.h"

#include <irrArray.h>
#include <irrString.h>
#include <path.h>

namespace irr
{
namespace io { class IFileSystem; }
namespace video { class IShaderConstantSetCallBack; }
}
class IRyEffectDef;
class IRyEffectTextureResolver;
class IRyGPUProgrammingServices;
struct SParameter;
struct SPass;
struct SRyParameterDesc;
struct SShader;
struct STechnique;

class CRyEffectBuilder
{
public:
	//! Keeps the arguments without holding them and builds at once; the effect's values and
	//! techniques are filled in place.
	CRyEffectBuilder(IRyGPUProgrammingServices* services, irr::io::IFileSystem* fileSystem,
		const irr::core::array<IRyEffectBind*>& binds, const irr::core::array<IRyEffectTextureResolver*>& resolvers,
		const irr::core::array<irr::io::path>& includeFolders, const irr::core::array<irr::io::path>& textureFolders,
		const IRyEffectDef* definition, irr::s32 baseMaterial, const SRyEffectMacro* macros,
		irr::video::IShaderConstantSetCallBack* callback, irr::core::array<SRyFxParameter>& values,
		irr::core::array<SRyFxTechnique>& techniques);
	virtual ~CRyEffectBuilder() = default;

	//! The success flag; errorText receives the reason of a failure (empty after a success).
	bool getResult(irr::core::stringc& errorText) const;

private:
	bool build();
	bool initParameters();
	bool initTechnique(const STechnique* technique, SRyFxTechnique& out);
	bool initPass(const SPass* pass, SRyFxPass& out);
	bool initTextureBind(const SShader* shader, SRyFxShader& out, irr::s32 materialType);
	bool initConstantBind(SRyFxConstBind& out, bool& found, const SParameter* bind, const SParameter* parameter,
		const SRyParameterDesc& parameterDesc, irr::u32 stage, irr::s32 materialType);
	bool initTextureStates(const SPass* pass, SRyFxPass& out);
	bool initPassDepthStates(const SPass* pass, SRyFxPass& out);
	bool loadTextures();
	bool loadParameterTexture(const SParameter* parameter, SRyFxParameter& value, const SRyParameterDesc& desc);
	bool setMaterialLayers();
	bool isSamplerBound(irr::u32 parameterIndex) const;

	IRyGPUProgrammingServices* Services;
	irr::io::IFileSystem* FileSystem;
	const irr::core::array<IRyEffectBind*>& Binds;
	const irr::core::array<IRyEffectTextureResolver*>& Resolvers;
	const irr::core::array<irr::io::path>& IncludeFolders;
	const irr::core::array<irr::io::path>& TextureFolders;
	const IRyEffectDef* Definition;
	irr::s32 BaseMaterial;
	const SRyEffectMacro* Macros;
	irr::video::IShaderConstantSetCallBack* Callback;
	irr::core::array<SRyFxParameter>& Values;
	irr::core::array<SRyFxTechnique>& Techniques;
	bool Success;
	irr::core::stringc ErrorText;
};

#endif
