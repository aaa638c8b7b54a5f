// The driver's material renderers: the built-in types on the driver's own shaders, and shader
// materials made from compiled code with their reflected constants, which the renderer keeps
// on the CPU and writes to the GPU before each draw.
#ifndef RD_C_RD_D3D12_MATERIAL_RENDERER_H_INCLUDED
#define RD_C_RD_D3D12_MATERIAL_RENDERER_H_INCLUDED

#include "CRdD3D12Driver.h"
#include "shader/RdShaderReflection.h"

#include <IMaterialRenderer.h>
#include <IMaterialRendererServices.h>
#include <IShaderConstantSetCallBack.h>

#include <memory>
#include <string>

namespace irr
{
namespace video
{

struct CRdD3D12Driver::SMaterialShaders
{
	rdkit::RefPtr<rdkit::IShader> vertex;
	rdkit::RefPtr<rdkit::IShader> pixel;
	rdkit::RefPtr<rdkit::IShader> geometry; //!< optional
	rdkit::RefPtr<rdkit::IShader> pointGeometry; //!< may be null
	std::unique_ptr<SRdShaderReflection> vertexReflection;
	std::unique_ptr<SRdShaderReflection> pixelReflection;
	std::unique_ptr<SRdShaderReflection> geometryReflection; //!< null without a geometry stage
};

//! Which stage a constant belongs to.
enum class ERdConstantStage { Vertex, Pixel };

class CRdD3D12MaterialRenderer : public IMaterialRenderer, public IMaterialRendererServices
{
public:
	//! Takes the shaders; grabs the callback and the base renderer (both may be null).
	CRdD3D12MaterialRenderer(CRdD3D12Driver* driver, CRdD3D12Driver::SMaterialShaders&& shaders,
		IShaderConstantSetCallBack* callback, IMaterialRenderer* baseRenderer, s32 userData);
	~CRdD3D12MaterialRenderer() override;

	void OnSetMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderstates,
		IMaterialRendererServices* services) override;
	//! The callback sets its constants, then every constant buffer of every stage is written
	//! and bound at its register.
	bool OnRender(IMaterialRendererServices* service, E_VERTEX_TYPE vtxtype) override;
	void OnUnsetMaterial() override {}
	//! As the base material renders.
	bool isTransparent() const override;
	s32 getRenderCapability() const override { return 0; }
	IShaderConstantSetCallBack* getShaderConstantSetCallBack() const override { return 0; }
	//! Without a geometry stage of its own, draws points through the point-sprite shader (which
	//! may be null) and answers true; false when the material has its own geometry stage.
	bool setPointGeometryShader();

	//! Replaces the stage shaders and reflections. The old kit shaders are released through
	//! the kit, which keeps them until the work that used them has finished; the draw state
	//! forgets them at once.
	void setShaders(CRdD3D12Driver::SMaterialShaders&& shaders);
	const SRdShaderReflection* getReflection(ERdConstantStage stage) const;
	const SRdShaderReflection* getGeometryReflection() const { return Shaders.geometryReflection.get(); }
	rdkit::IShader* getVertexShader() const { return Shaders.vertex.get(); }
	rdkit::IShader* getPixelShader() const { return Shaders.pixel.get(); }
	rdkit::IShader* getGeometryShader() const { return Shaders.geometry.get(); }
	rdkit::IShader* getPointGeometryShader() const { return Shaders.pointGeometry.get(); }

	void setBasicRenderStates(const SMaterial& material, const SMaterial& lastMaterial,
		bool resetAllRenderstates) override;
	s32 getVertexShaderConstantID(const c8* name) override;
	bool setVertexShaderConstant(const c8* name, const f32* floats, int count) override;
	bool setVertexShaderConstant(const c8* name, const bool* bools, int count) override;
	bool setVertexShaderConstant(const c8* name, const s32* ints, int count) override;
	//! The register is taken as the variable index and the amount as a number of floats.
	void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantAmount = 1) override;
	bool setVertexShaderConstant(s32 index, const f32* floats, int count) override;
	bool setVertexShaderConstant(s32 index, const s32* ints, int count) override;
	s32 getPixelShaderConstantID(const c8* name) override;
	bool setPixelShaderConstant(const c8* name, const f32* floats, int count) override;
	bool setPixelShaderConstant(const c8* name, const bool* bools, int count) override;
	bool setPixelShaderConstant(const c8* name, const s32* ints, int count) override;
	void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantAmount = 1) override;
	bool setPixelShaderConstant(s32 index, const f32* floats, int count) override;
	bool setPixelShaderConstant(s32 index, const s32* ints, int count) override;
	IVideoDriver* getVideoDriver() override;

	//! Stores count values into the variable's CPU copy: integer variables take integers
	//! (floats truncated), float variables take float values (integers converted); a
	//! column-major matrix takes each 4 x 4 block transposed unless noTranspose. Exactly one of
	//! floats and ints is given. False (with the error line when the variable is too small) for
	//! a bad index or size. A bool variable reads as an unsigned integer, so 0.5 stores 0.
	static bool setVariable(SRdShaderReflection* stage, s32 index, const f32* floats, const s32* ints, int count,
		bool noTranspose);
	//! One line per variable in table order: "Name: " name " Size: " bytes " Offset: " bytes.
	static std::string listConstants(const SRdShaderReflection& stage);

private:
	SRdShaderReflection* stage(ERdConstantStage which) const;
	s32 getConstantID(ERdConstantStage which, const c8* name);
	bool setByName(ERdConstantStage which, const c8* name, const f32* floats, const s32* ints, int count);
	void forgetFromDrawState();

	CRdD3D12Driver* Driver; //!< not owned: the driver owns its renderers
	IShaderConstantSetCallBack* Callback;
	IMaterialRenderer* BaseRenderer;
	s32 UserData;
	CRdD3D12Driver::SMaterialShaders Shaders;
};

//! The 24 built-in material types on the driver's default shaders: world-view-projection and
//! world matrix in 128 bytes of constants, texture times vertex colour, blend by type.
class CRdD3D12MaterialRenderer_BASE : public IMaterialRenderer
{
public:
	CRdD3D12MaterialRenderer_BASE(CRdD3D12Driver* driver, E_MATERIAL_TYPE type, rdkit::IShader* vertexShader,
		rdkit::IShader* pixelShader);
	~CRdD3D12MaterialRenderer_BASE() override;

	void OnSetMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderstates,
		IMaterialRendererServices* services) override;
	bool OnRender(IMaterialRendererServices* service, E_VERTEX_TYPE vtxtype) override;
	void OnUnsetMaterial() override {}
	bool isTransparent() const override { return Transparent; }
	s32 getRenderCapability() const override { return 0; }
	IShaderConstantSetCallBack* getShaderConstantSetCallBack() const override { return 0; }

	E_MATERIAL_TYPE getMaterialType() const { return Type; }

private:
	CRdD3D12Driver* Driver; //!< not owned
	E_MATERIAL_TYPE Type;
	bool Transparent;
	rdkit::RefPtr<rdkit::IShader> VertexShader;
	rdkit::RefPtr<rdkit::IShader> PixelShader;
	rdkit::IBuffer* Constants = nullptr; //!< 128 bytes: world-view-projection, then world
};

} // namespace video
} // namespace irr

#endif
