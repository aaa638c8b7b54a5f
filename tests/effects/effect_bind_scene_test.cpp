// The binds of lights, surfaces, material textures and semantic maps on a null device: values
// set on the scene's lights, on a node's surfaces and in a map reach the constants that name
// them by semantic, in the form each bind sends them.
#include "CRyEffectBindEvent.h"
#include "CRyEffectBindLastFrameInfo.h"
#include "CRyEffectBindLight.h"
#include "CRyEffectBindLightParams.h"
#include "CRyEffectBindLightwave.h"
#include "CRyEffectBindMaterial.h"
#include "CRyEffectBindNode.h"
#include "CRyEffectBindNodeExt.h"
#include "CRyEffectBindObject.h"
#include "CRyEffectBindProbes.h"
#include "CRyEffectBindSemanticMap.h"
#include "CRyNullVideoDriverExt.h"
#include "CRyRenderServices.h"
#include "EffectRuntimeSupport.h"
#include "EffectTestSupport.h"
#include "IRyCubeMap.h"
#include "IRyLastFrameInfo.h"
#include "IRyLightSceneNodeExt.h"
#include "IRyProbes.h"
#include "IRySceneManager.h"
#include "RyEventReceiver.h"
#include "IRySceneDrawList.h"
#include "RyEffectRynoTables.h"
#include "StubSceneInterfaces.h"
#include "SRyFxRecords.h"
#include "SRyNodeExtMaterial.h"

#include <ILightSceneNode.h>
#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <SMesh.h>
#include <SMeshBuffer.h>

#include <cmath>
#include <cstring>

using namespace irr;

namespace
{
// Record.Value points at this object's own Value field, so an SConstant must stay where it was
// built. A copy would keep pointing into the original.
struct SConstant
{
	SConstant(u32 stage, u32 type, const char* name, const char* semantic, s32 index = -1, s32 size = 0)
	{
		// Both structures are zeroed, so any field not set here reads as 0 or null. The default
		// index of -1 makes the bind set the constant by name. In these tests, stage 2 gives
		// vertex calls ('v') and stage 4 gives pixel calls ('p').
		std::memset(&Value, 0, sizeof(Value));
		std::memset(&Record, 0, sizeof(Record));
		Record.Stage = stage;
		Record.ParameterType = s32(type);
		Record.Name = name;
		Record.Semantic = semantic;
		Record.Value = &Value;
		Record.ConstantIndex = index;
		Record.ConstantSize = size;
	}
	bool bindTo(IRyEffectBind* bind)
	{
		// BindData is cleared before each bind, so state left by an earlier bind attempt cannot
		// leak into this one.
		std::memset(Record.BindData, 0, sizeof(Record.BindData));
		Record.Function = bind->getBindFunction(Record, Record.BindData);
		Record.Bind = bind;
		// A null function means the bind declined this constant's semantic or type.
		return Record.Function != nullptr;
	}
	std::vector<CRecordingServices::SCall> set()
	{
		CRecordingServices services;
		// Each call records into fresh services, so only this set's calls are returned, or none
		// when the bind declined.
		if (Record.Function)
			(Record.Bind->*Record.Function)(&services, Record, Record.BindData);
		return services.Calls;
	}
	SRyFxParameter Value;
	SRyFxConstBind Record;
};

class CFakeTexture : public video::ITexture
{
public:
	CFakeTexture(u32 width, u32 height) : ITexture("fake", video::ETT_2D)
	{
		// The size is set directly, with no image data behind it; lock returns null.
		Size = OriginalSize = core::dimension2du(width, height);
	}
	void* lock(video::E_TEXTURE_LOCK_MODE, u32, u32, video::E_TEXTURE_LOCK_FLAGS) override { return nullptr; }
	void unlock() override {}
	void regenerateMipMapLevels(void*, u32) override {}
};

class CFakeSurfaceLightwave : public CStubSurfaceLightwave
{
public:
	// Only channels 0 to 38 exist. Beyond them the accessors give zero or null.
	f32 getChannelFloat(u32 channel) const override { return channel < 39 ? Floats[channel] : 0.0f; }
	s32 getChannelInt(u32 channel) const override { return channel < 39 ? Ints[channel] : 0; }
	const f32* getChannelColor(u32 channel) const override { return channel < 39 ? Colours[channel] : nullptr; }
	video::ITexture* getChannelImage(u32 channel) const override { return channel < 39 ? Images[channel] : nullptr; }
	f32 Floats[39] = {};
	s32 Ints[39] = {};
	f32 Colours[39][4] = {};
	video::ITexture* Images[39] = {};
};

using CFakeSurfaceHV = CStubSurfaceLightwaveHV;

class CFakeNodeExt : public CStubSceneNodeExt
{
public:
	IRySurface* getMaterialSurface(u32 material) const override
	{
		// An index past the list gives null, and so does a null entry in the list.
		return material < Surfaces.size() ? Surfaces[material] : nullptr;
	}
	std::vector<IRySurface*> Surfaces;
};

class CFakeLightExt : public CStubLightSceneNodeExt
{
public:
	explicit CFakeLightExt(s32 falloff) { Settings.FalloffType = falloff; }
};

class CRecordingExt : public CRyNullVideoDriverExt
{
public:
	explicit CRecordingExt(IrrlichtDevice* device) : CRyNullVideoDriverExt(device) {}
	// Only the alpha of each blend colour is kept, in the order the bind sets them.
	void setSeparateAlphaBlendColor(video::SColor colour) override { BlendColours.push_back(colour.getAlpha()); }
	std::vector<u32> BlendColours;
};

class CFakeDrawList : public IRySceneDrawList
{
public:
	void getLightNodes(core::array<scene::ISceneNode*>& lights) override
	{
		// Appends the test's lights in their stored order, without clearing the caller's array
		// first.
		for (scene::ISceneNode* light : Lights)
			lights.push_back(light);
	}
	// The binds read the lights only.
	void collect() override {}
	void getSolidNodes(core::array<scene::ISceneNode*>& out) override { out.set_used(0); }
	void getTransparentNodes(core::array<scene::ISceneNode*>& out) override { out.set_used(0); }
	void getTransparentEffectNodes(core::array<scene::ISceneNode*>& out) override { out.set_used(0); }
	void getRenderableNodes(core::array<scene::ISceneNode*>& out) override { out.set_used(0); }
	void getShadowCasterNodes(core::array<scene::ISceneNode*>& out) override { out.set_used(0); }
	void filterNodesWithExt(core::array<scene::ISceneNode*>& out, const core::array<scene::ISceneNode*>&) override
	{
		out.set_used(0);
	}
	std::vector<scene::ISceneNode*> Lights;
};

std::vector<f32> values(std::initializer_list<f32> list)
{
	return std::vector<f32>(list);
}

void expectFloats(const std::vector<f32>& expected, const std::vector<f32>& actual, const std::string& where)
{
	// Sizes must match before any element is compared, so a short or long upload fails here. Each
	// element is then compared within 1e-3.
	ASSERT_EQ(expected.size(), actual.size()) << where;
	for (size_t i = 0; i < expected.size(); ++i)
		EXPECT_NEAR(expected[i], actual[i], 1e-3f) << where << " [" << i << "]";
}

class EffectBindSceneTest : public EffectTest
{
protected:
	scene::ILightSceneNode* addLight(video::E_LIGHT_TYPE type, const core::vector3df& position, f32 radius,
		scene::ISceneNode* parent = nullptr)
	{
		// Every light gets the colour (0.5, 0.25, 1, 1). Type, position and radius are then
		// written into the light data.
		scene::ILightSceneNode* light = Device->getSceneManager()->addLightSceneNode(parent, position,
			video::SColorf(0.5f, 0.25f, 1.0f, 1.0f), radius);
		video::SLight& data = light->getLightData();
		data.Type = type;
		data.Position = position;
		data.Radius = radius;
		// Updates the absolute position so binds read it without a scene render.
		light->updateAbsolutePosition();
		return light;
	}
	void attach(scene::ISceneNode* node, scene::ISceneNodeAnimator* animator)
	{
		// The node takes its own reference to the animator, so the caller's reference is dropped
		// and the node keeps it alive.
		node->addAnimator(animator);
		animator->drop();
	}
};

TEST_F(EffectBindSceneTest, LightSemanticsReadTheCountedRootLights)
{
	scene::ISceneManager* scene = Device->getSceneManager();
	scene->setAmbientLight(video::SColorf(0.1f, 0.2f, 0.3f, 0.4f));
	scene::ILightSceneNode* hidden = addLight(video::ELT_POINT, core::vector3df(9, 9, 9), 1.0f);
	hidden->setVisible(false);
	// Only visible direct children of the root count. The hidden light and the nested one are
	// skipped, so "first" is light 0 and "second" is light 1.
	scene::ILightSceneNode* first = addLight(video::ELT_SPOT, core::vector3df(1, 2, 3), 10.0f);
	first->getLightData().Direction = core::vector3df(0, -1, 0);
	first->getLightData().InnerCone = 10.0f;
	first->getLightData().OuterCone = 20.0f;
	scene::ISceneNode* group = scene->addEmptySceneNode();
	addLight(video::ELT_POINT, core::vector3df(7, 7, 7), 1.0f, group); // nested: never counted
	scene::ILightSceneNode* second = addLight(video::ELT_DIRECTIONAL, core::vector3df(4, 5, 6), 0.0f);
	second->getLightData().Direction = core::vector3df(1, 0, 0);
	CRyEffectBindLight bind(Device, nullptr);

	SConstant position(2, ERY_PARAM_FLOAT4, "p", "LightPos0");
	ASSERT_TRUE(position.bindTo(&bind));
	auto calls = position.set();
	ASSERT_EQ(1u, calls.size());
	EXPECT_EQ("p", calls[0].Name);
	EXPECT_EQ('v', calls[0].Stage);
	// A position is sent as four floats with w = 1.
	expectFloats(values({ 1, 2, 3, 1 }), calls[0].Values, "LightPos0");
	const struct
	{
		const char* Semantic;
		std::vector<f32> Expected;
	} rows[] = {
		{ "LightPos1", values({ 4, 5, 6, 1 }) },
		{ "Light[1].Position", values({ 4, 5, 6, 1 }) },
		{ "LightDir1", values({ 1, 0, 0 }) },
		{ "Light[0].Direction", values({ 0, -1, 0 }) },
		{ "LightDiffuse0", values({ 0.5f, 0.25f, 1.0f, 1.0f }) },
	};
	for (const auto& row : rows)
	{
		SConstant constant(4, ERY_PARAM_FLOAT4, "v", row.Semantic);
		ASSERT_TRUE(constant.bindTo(&bind)) << row.Semantic;
		calls = constant.set();
		ASSERT_EQ(1u, calls.size()) << row.Semantic;
		EXPECT_TRUE(calls[0].ByName);
		expectFloats(row.Expected, calls[0].Values, row.Semantic);
	}

	// The ambient light honours a constant index; the others are always set by name.
	SConstant ambient(4, ERY_PARAM_FLOAT4, "a", "LightAmbient", 3, 4);
	ASSERT_TRUE(ambient.bindTo(&bind));
	calls = ambient.set();
	ASSERT_EQ(1u, calls.size());
	EXPECT_FALSE(calls[0].ByName);
	EXPECT_EQ(3, calls[0].Index);
	expectFloats(values({ 0.1f, 0.2f, 0.3f, 0.4f }), calls[0].Values, "LightAmbient");

	// Params sets the light record's five variables, never the constant's own name.
	SConstant params(4, ERY_PARAM_FLOAT4, "own", "Light[0].Params");
	ASSERT_TRUE(params.bindTo(&bind));
	CRecordingServices recorded;
	(params.Record.Bind->*params.Record.Function)(&recorded, params.Record, params.Record.BindData);
	// Five named calls, one per variable of record 0, of which four are checked.
	EXPECT_EQ(5u, recorded.Calls.size());
	EXPECT_EQ(nullptr, recorded.byName("own"));
	ASSERT_NE(nullptr, recorded.byName("LightParams[0].SpotlightAngles"));
	expectFloats(values({ 0.98481f, 0.93969f }), recorded.byName("LightParams[0].SpotlightAngles")->Values, "angles");
	expectFloats(values({ 0.01f }), recorded.byName("LightParams[0].InvLightRadiusSqr")->Values, "inverse radius");
	expectFloats(values({ 0.5f, 0.25f, 1.0f }), recorded.byName("LightParams[0].LightColor")->Values, "colour");
	expectFloats(values({ 1, 2, 3 }), recorded.byName("LightParams[0].LightPosition")->Values, "position");
	// A radius of 0 gives 0, not infinity.
	SConstant zeroRadius(4, ERY_PARAM_FLOAT4, "own", "Light[1].Params");
	ASSERT_TRUE(zeroRadius.bindTo(&bind));
	CRecordingServices secondRecorded;
	(zeroRadius.Record.Bind->*zeroRadius.Record.Function)(&secondRecorded, zeroRadius.Record,
		zeroRadius.Record.BindData);
	ASSERT_NE(nullptr, secondRecorded.byName("LightParams[1].InvLightRadiusSqr"));
	expectFloats(values({ 0.0f }), secondRecorded.byName("LightParams[1].InvLightRadiusSqr")->Values, "radius 0");

	SConstant view(2, ERY_PARAM_FLOAT4X4, "lv", "Light[0].LightView");
	ASSERT_TRUE(view.bindTo(&bind));
	calls = view.set();
	ASSERT_EQ(1u, calls.size());
	// A LightView matrix is sent as 16 floats.
	EXPECT_EQ(16u, calls[0].Values.size());

	// A light index beyond the counted lights logs at every draw and sets nothing.
	SConstant missing(4, ERY_PARAM_FLOAT4, "m", "LightPos3");
	ASSERT_TRUE(missing.bindTo(&bind));
	EXPECT_TRUE(missing.set().empty());
	EXPECT_TRUE(Log.contains("CRyEffectBindLight : Light index 3 not found "));

	// These are declined: no index, an unknown word, an index too large to read, an unknown field,
	// no field, a non-numeric index, and a lowercase name.
	for (const char* declined : { "LightPos", "LightPosition", "LightPos99999999999", "Light[0].Colour", "Light[0]",
			 "Light[x].Params", "lightPos0" })
	{
		SConstant constant(4, ERY_PARAM_FLOAT4, "d", declined);
		EXPECT_FALSE(constant.bindTo(&bind)) << declined;
	}
}

TEST_F(EffectBindSceneTest, LightBlockPutsDirectionalLightsFirst)
{
	scene::ILightSceneNode* point5 = addLight(video::ELT_POINT, core::vector3df(1, 0, 0), 10.0f);
	attach(point5, new CFakeLightExt(5));
	addLight(video::ELT_POINT, core::vector3df(2, 0, 0), 10.0f);
	// Three lights in scene order: a point light whose extension gives falloff 5, a plain point
	// light, and a directional sun.
	scene::ILightSceneNode* sun = addLight(video::ELT_DIRECTIONAL, core::vector3df(0, 0, 0), 3.0f);
	sun->getLightData().Direction = core::vector3df(0, -1, 0);
	CRyEffectBindLightParams bind(Device, nullptr);
	ASSERT_TRUE(bind.onSetMaterial(video::SMaterial(), nullptr, 0));
	const SRyLightBlock& block = bind.getBlock();
	EXPECT_EQ(3, block.Count);
	// The sun moves to record 0 with type 0 and radius 0. The point lights follow in scene order
	// with type 1.
	EXPECT_EQ(0, block.Records[0].Type);
	EXPECT_EQ(0.0f, block.Records[0].Radius);
	EXPECT_EQ(1, block.Records[1].Type);
	// Radius 10 with falloff 5 gives range 100. The plain point light, with no extension, has
	// falloff 1 and range 10.
	EXPECT_FLOAT_EQ(100.0f, block.Records[1].Range);
	EXPECT_EQ(5, block.Records[1].Falloff);
	EXPECT_FLOAT_EQ(10.0f, block.Records[2].Range);
	EXPECT_EQ(1, block.Records[2].Falloff);

	SConstant list(4, ERY_PARAM_FLOAT4, "own", "LightParams");
	ASSERT_TRUE(list.bindTo(&bind));
	CRecordingServices recorded;
	(list.Record.Bind->*list.Record.Function)(&recorded, list.Record, list.Record.BindData);
	// 40 calls cover records 0 to 4, beyond the three lights, so records past the count are sent
	// as well. Record 4 reports type 0.
	EXPECT_EQ(40u, recorded.Calls.size());
	expectFloats(values({ 0.0f }), recorded.byName("LightParams[4].LightType")->Values, "record 4");
	expectFloats(values({ 1.0f }), recorded.byName("LightParams[1].LightType")->Values, "record 1");
	expectFloats(values({ 0, -1, 0 }), recorded.byName("LightParams[0].LightDirection")->Values, "sun direction");
	SConstant count(4, ERY_PARAM_FLOAT, "own", "LightsNum");
	ASSERT_TRUE(count.bindTo(&bind));
	const auto calls = count.set();
	ASSERT_EQ(1u, calls.size());
	// The count is set under the fixed name "LightsNum", not the constant's own name "own".
	EXPECT_EQ("LightsNum", calls[0].Name);
	expectFloats(values({ 3.0f }), calls[0].Values, "count");
	SConstant vertex(2, ERY_PARAM_FLOAT, "n", "LightsNum");
	// The same semantic in the vertex stage (2) is declined.
	EXPECT_FALSE(vertex.bindTo(&bind));

	const struct
	{
		s32 Falloff;
		f32 Range;
	} ranges[] = { { 5, 100.0f }, { 4, 200.0f }, { 1, 10.0f }, { 2, 10000000.0f }, { 0, 10000000.0f } };
	for (const auto& row : ranges)
		EXPECT_FLOAT_EQ(row.Range, ryLightRange(10.0f, row.Falloff)) << row.Falloff;
}

TEST_F(EffectBindSceneTest, MoreThanFiveLightsComeFromTheRenderServices)
{
	std::vector<scene::ILightSceneNode*> lights;
	for (int i = 0; i < 6; ++i)
		lights.push_back(addLight(video::ELT_POINT, core::vector3df(f32(i), 0, 0), 1.0f));
	CFakeDrawList drawList;
	// The draw list offers only lights 5 and 3, in that order, out of six scene lights.
	drawList.Lights = { lights[5], lights[3] };
	CRyNullVideoDriverExt ext(Device);
	bool made = false;
	CRyRenderServices services(Device, &ext, &drawList, nullptr, &made);
	ASSERT_TRUE(made);
	CRyEffectBindLightParams bind(Device, &services);
	ASSERT_TRUE(bind.onSetMaterial(video::SMaterial(), nullptr, 0));
	// With render services the block holds the draw list's lights in its order, so record 0 is the
	// light at x = 5.
	EXPECT_EQ(2, bind.getBlock().Count);
	EXPECT_EQ(5.0f, bind.getBlock().Records[0].Position[0]);
	EXPECT_EQ(3.0f, bind.getBlock().Records[1].Position[0]);
}

TEST_F(EffectBindSceneTest, SurfaceChannelsReachTheirConstants)
{
	scene::ISceneNode* node = Device->getSceneManager()->addEmptySceneNode();
	CFakeSurfaceLightwave surface;
	// The channel numbers match ryGetLightwaveChannelIndex, as the look-ups below check for
	// Glossiness (9).
	surface.Floats[2] = 0.75f;            // Diffuse
	surface.Floats[9] = 0.5f;             // Glossiness
	surface.Ints[31] = 2;                 // Sidedness
	surface.Colours[0][0] = 0.1f;         // BaseColor
	surface.Colours[0][1] = 0.2f;
	surface.Colours[0][2] = 0.3f;
	CFakeTexture reflection(1024, 512);
	surface.Images[35] = &reflection;
	CFakeSurfaceHV particles;
	CFakeNodeExt* nodeExt = new CFakeNodeExt();
	// Material 0 is a lightwave surface, material 1 is a particle surface of another type, and
	// material 2 has no surface, for the failures checked at the end.
	nodeExt->Surfaces = { &surface, &particles, nullptr };
	attach(node, nodeExt);
	CRecordingExt ext(Device);
	CRyEffectBindLightwave bind(Device, &ext);
	SRyNodeExtMaterial record = { RY_NODE_EXT_MATERIAL_MAGIC, nullptr, 0, 0, node, 0, nullptr, nullptr, {} };
	ASSERT_TRUE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	// The current render pass is not transparent, so no blend colour is set.
	EXPECT_TRUE(ext.BlendColours.empty()); // not a transparent pass

	const struct
	{
		const char* Semantic;
		u32 Type;
		std::vector<f32> Expected;
	} rows[] = {
		{ "LW_Diffuse", ERY_PARAM_FLOAT, values({ 0.75f }) },
		{ "LW_BaseColor", ERY_PARAM_FLOAT3, values({ 0.1f, 0.2f, 0.3f }) },
		{ "LW_Sidedness", ERY_PARAM_INT, values({ 2.0f }) },
		{ "LW_Sidedness", ERY_PARAM_BOOL, values({ 2.0f }) },
		{ "LW_Roughness", ERY_PARAM_FLOAT, values({ 128.0f }) },
		{ "LW_ReflectionMaxMip", ERY_PARAM_FLOAT, values({ 10.0f }) },
	};
	for (const auto& row : rows)
	{
		SConstant constant(4, row.Type, "c", row.Semantic);
		ASSERT_TRUE(constant.bindTo(&bind)) << row.Semantic;
		const auto calls = constant.set();
		ASSERT_EQ(1u, calls.size()) << row.Semantic;
		EXPECT_TRUE(calls[0].ByName);
		expectFloats(row.Expected, calls[0].Values, row.Semantic);
	}
	// A channel by register gets the constant's size.
	SConstant registered(2, ERY_PARAM_FLOAT, "c", "LW_Diffuse", 6, 4);
	ASSERT_TRUE(registered.bindTo(&bind));
	auto calls = registered.set();
	ASSERT_EQ(1u, calls.size());
	EXPECT_EQ(6, calls[0].Index);
	// The single channel value is padded with zeros to the register's size of 4.
	expectFloats(values({ 0.75f, 0, 0, 0 }), calls[0].Values, "by register");
	SConstant float2(4, ERY_PARAM_FLOAT2, "c", "LW_Diffuse");
	// A single-value channel is declined for a FLOAT2 constant.
	EXPECT_FALSE(float2.bindTo(&bind));
	SConstant unknown(4, ERY_PARAM_FLOAT, "c", "LW_Nothing");
	EXPECT_FALSE(unknown.bindTo(&bind));
	EXPECT_EQ(9, ryGetLightwaveChannelIndex("LW_Glossiness"));
	EXPECT_STREQ("VertexNormal", ryGetLightwaveChannelName(38));
	// Channel 38 is the last name; 39 is out of range and gives an empty string.
	EXPECT_STREQ("", ryGetLightwaveChannelName(39));

	surface.Images[35] = nullptr;
	SConstant maxMip(4, ERY_PARAM_FLOAT, "c", "LW_ReflectionMaxMip");
	ASSERT_TRUE(maxMip.bindTo(&bind));
	expectFloats(values({ 1.0f }), maxMip.set().at(0).Values, "no reflection image");

	// The glow value sets the blend alpha in the transparent passes, clamped.
	Device->getSceneManager()->setCurrentRenderPass(scene::ESNRP_TRANSPARENT);
	// Glow is channel 25. The value 1.5 is clamped to alpha 255 and -0.3 to 0, one for each
	// transparent pass.
	surface.Floats[25] = 1.5f;
	ASSERT_TRUE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	surface.Floats[25] = -0.3f;
	Device->getSceneManager()->setCurrentRenderPass(scene::ESNRP_TRANSPARENT_EFFECT);
	ASSERT_TRUE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	EXPECT_EQ((std::vector<u32>{ 255u, 0u }), ext.BlendColours);

	// Missing pieces fail the draw with their message.
	record.MaterialIndex = 2;
	EXPECT_FALSE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	EXPECT_TRUE(Log.contains("CRyEffectBindLightwave::onSetMaterial : Missing Surface at index 2"));
	record.MaterialIndex = 1;
	EXPECT_FALSE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	EXPECT_TRUE(Log.contains("Unexpected Surface type != ERYST_LIGHTWAVE at index 1"));
	SRyNodeExtMaterial noNode = { RY_NODE_EXT_MATERIAL_MAGIC, nullptr, 0, 0, nullptr, 0, nullptr, nullptr, {} };
	EXPECT_FALSE(bind.onSetMaterial(video::SMaterial(), &noNode, 0));
	EXPECT_TRUE(Log.contains("CRyEffectBindLightwave::onSetMaterial : Missing matExt->Node"));
	SRyNodeExtMaterial bare = { RY_NODE_EXT_MATERIAL_MAGIC, nullptr, 0, 0, Device->getSceneManager()->addEmptySceneNode(), 0, nullptr, nullptr, {} };
	EXPECT_FALSE(bind.onSetMaterial(video::SMaterial(), &bare, 0));
	EXPECT_TRUE(Log.contains("CRyEffectBindLightwave::onSetMaterial : Missing IRySceneNodeExt"));
}

TEST_F(EffectBindSceneTest, ParticleSettingsReachTheirConstants)
{
	scene::ISceneNode* node = Device->getSceneManager()->addEmptySceneNode();
	CFakeSurfaceHV particles;
	SRyLightwaveHVSettings& settings = particles.Settings;
	settings.Size = 0.5f;
	settings.Rotation = 2.0f;
	settings.ColorNumKeys = 3;
	settings.SizeNumKeys = 2;
	for (int i = 0; i < 9; ++i)
	{
		settings.ColorKeyParams[i] = f32(i) * 0.1f;
		settings.SizeKeyParams[i] = f32(i) * 0.2f;
		settings.SizeKeyValues[i] = f32(i) + 1.0f;
		settings.ColorKeyValues[i][2] = f32(i);
	}
	// Blend alpha 0.5 becomes 127 in the transparent pass.
	settings.BlendAlpha = 0.5f;
	CFakeNodeExt* nodeExt = new CFakeNodeExt();
	nodeExt->Surfaces = { &particles };
	attach(node, nodeExt);
	CRecordingExt ext(Device);
	CRyEffectBindLightwaveHV bind(Device, &ext);
	SRyNodeExtMaterial record = { RY_NODE_EXT_MATERIAL_MAGIC, nullptr, 0, 0, node, 0, nullptr, nullptr, {} };
	Device->getSceneManager()->setCurrentRenderPass(scene::ESNRP_TRANSPARENT);
	ASSERT_TRUE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	EXPECT_EQ((std::vector<u32>{ 127u }), ext.BlendColours);

	// Nine keys, each in the first float of a four-float slot. The last slot holds only its first
	// float, giving 8 × 4 + 1 = 33 values.
	std::vector<f32> sizeParams(33, 0.0f), sizeValues(33, 0.0f);
	for (int i = 0; i < 9; ++i)
	{
		sizeParams[size_t(4 * i)] = f32(i) * 0.2f;
		sizeValues[size_t(4 * i)] = f32(i) + 1.0f;
	}
	const struct
	{
		const char* Semantic;
		std::vector<f32> Expected;
	} rows[] = {
		{ "LWHV_Color", values({ 1, 1, 1, 1 }) },
		{ "LWHV_Size", values({ 0.5f }) },
		{ "LWHV_Rotation", values({ 2.0f }) },
		{ "LWHV_ColorNumKeys", values({ 3.0f }) },
		{ "LWHV_SizeNumKeys", values({ 2.0f }) },
		{ "LWHV_SizeKeyParams", sizeParams },
		{ "LWHV_SizeKeyValues", sizeValues },
	};
	for (const auto& row : rows)
		for (u32 stage : { 2u, 4u })
		{
			SConstant constant(stage, ERY_PARAM_FLOAT, "c", row.Semantic);
			ASSERT_TRUE(constant.bindTo(&bind)) << row.Semantic;
			const auto calls = constant.set();
			ASSERT_EQ(1u, calls.size()) << row.Semantic;
			EXPECT_EQ(stage == 2 ? 'v' : 'p', calls[0].Stage);
			expectFloats(row.Expected, calls[0].Values, row.Semantic);
		}
	SConstant keyValues(4, ERY_PARAM_FLOAT4, "c", "LWHV_ColorKeyValues");
	ASSERT_TRUE(keyValues.bindTo(&bind));
	const auto calls = keyValues.set();
	// The colour keys are sent as nine float4 values (36 floats). Index 34 is the third component
	// of key 8, which holds 8.
	ASSERT_EQ(36u, calls.at(0).Values.size());
	EXPECT_EQ(8.0f, calls[0].Values[34]);
	SConstant other(4, ERY_PARAM_FLOAT, "c", "LWHV_Other");
	EXPECT_FALSE(other.bindTo(&bind));

	// Only one surface exists, so index 1 is missing.
	record.MaterialIndex = 1;
	EXPECT_FALSE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	EXPECT_TRUE(Log.contains("CRyEffectBindLightwaveHV::onSetMaterial : Missing Surface at index 1"));
}

TEST_F(EffectBindSceneTest, MaterialTexturesGiveSizesAndMipCounts)
{
	CRyEffectBindMaterial bind(Device);
	CFakeTexture wide(256, 64);
	video::SMaterial material;
	material.TextureLayer[0].Texture = &wide;
	material.TextureLayerVertex[1].Texture = &wide;
	// Pixel-stage semantics read TextureLayer and vertex-stage semantics read TextureLayerVertex.
	// That is why Texture[0] in stage 2 reports 0 mips: only vertex layer 1 is filled.
	ASSERT_TRUE(bind.onSetMaterial(material, nullptr, 0));
	const struct
	{
		u32 Stage;
		const char* Semantic;
		std::vector<f32> Expected;
	} rows[] = {
		{ 4, "Texture[0].Size", values({ 256, 64 }) },
		{ 4, "Texture[0].NumMips", values({ 9 }) },
		{ 4, "Texture[7].Size", values({ 0, 0 }) },
		{ 4, "Texture[7].NumMips", values({ 0 }) },
		{ 2, "Texture[1].Size", values({ 256, 64 }) },
		{ 2, "Texture[0].NumMips", values({ 0 }) },
	};
	for (const auto& row : rows)
	{
		SConstant constant(row.Stage, ERY_PARAM_FLOAT2, "t", row.Semantic);
		ASSERT_TRUE(constant.bindTo(&bind)) << row.Semantic;
		const auto calls = constant.set();
		ASSERT_EQ(1u, calls.size()) << row.Semantic;
		expectFloats(row.Expected, calls[0].Values, row.Semantic);
	}
	// Layers outside the stage's own are declined when the pass is built.
	const struct
	{
		u32 Stage;
		const char* Semantic;
	} declined[] = { { 4, "Texture[8].Size" }, { 2, "Texture[4].Size" }, { 4, "Texture[-1].Size" },
		{ 4, "Texture[0].Width" }, { 4, "Texture0.Size" } };
	for (const auto& row : declined)
	{
		SConstant constant(row.Stage, ERY_PARAM_FLOAT2, "t", row.Semantic);
		EXPECT_FALSE(constant.bindTo(&bind)) << row.Semantic;
	}
}

TEST_F(EffectBindSceneTest, SemanticMapSendsTheValuesSetFromOutside)
{
	CRyEffectBindSemanticMap* map = new CRyEffectBindSemanticMap(Device);
	ASSERT_TRUE(map->addSemantic("LoopNum", ERY_PARAM_FLOAT));
	// A semantic name can be added only once, even with another type.
	EXPECT_FALSE(map->addSemantic("LoopNum", ERY_PARAM_FLOAT4));
	ASSERT_TRUE(map->addSemantic("Tint", ERY_PARAM_FLOAT4));
	ASSERT_TRUE(map->addSemantic("Flag", ERY_PARAM_BOOL));
	SConstant loop(4, ERY_PARAM_FLOAT, "loop", "LoopNum");
	ASSERT_TRUE(loop.bindTo(map));
	// An int set on a float semantic is sent as a float. Each set is read when the constant is
	// set, not when it is bound.
	EXPECT_TRUE(map->setSemanticInt("LoopNum", 3));
	expectFloats(values({ 3.0f }), loop.set().at(0).Values, "int as float");
	EXPECT_TRUE(map->setSemanticFloat("LoopNum", 0.25f));
	expectFloats(values({ 0.25f }), loop.set().at(0).Values, "float");
	EXPECT_FALSE(map->setSemanticFloat("Missing", 1.0f));
	EXPECT_FALSE(map->setSemanticInt("Missing", 1));

	SConstant tint(2, ERY_PARAM_FLOAT4, "tint", "Tint");
	ASSERT_TRUE(tint.bindTo(map));
	const f32 colour[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
	// The size is given in bytes, here 16 for four floats.
	EXPECT_TRUE(map->setSemanticValue("Tint", colour, sizeof(colour)));
	auto calls = tint.set();
	ASSERT_EQ(1u, calls.size());
	EXPECT_TRUE(calls[0].ByName);
	expectFloats(values({ 0.1f, 0.2f, 0.3f, 0.4f }), calls[0].Values, "float4 by name");
	SConstant tintRegister(2, ERY_PARAM_FLOAT4, "tint", "Tint", 2, 4);
	ASSERT_TRUE(tintRegister.bindTo(map));
	calls = tintRegister.set();
	EXPECT_EQ(2, calls.at(0).Index);
	expectFloats(values({ 0.1f, 0.2f, 0.3f, 0.4f }), calls[0].Values, "float4 by register");

	// More than 64 bytes: the first 64 are kept and the call fails.
	f32 large[20];
	for (int i = 0; i < 20; ++i)
		large[i] = f32(i);
	// 80 bytes are given. The first 64 (16 floats) are kept, and the float4 constant sends its
	// first four, 0 to 3.
	EXPECT_FALSE(map->setSemanticValue("Tint", large, sizeof(large)));
	expectFloats(values({ 0, 1, 2, 3 }), tint.set().at(0).Values, "clamped copy");

	SConstant flag(4, ERY_PARAM_BOOL, "flag", "Flag");
	// The semantic was added as BOOL, yet a bool constant is declined.
	EXPECT_FALSE(flag.bindTo(map));
	SConstant absent(4, ERY_PARAM_FLOAT, "x", "Absent");
	EXPECT_FALSE(absent.bindTo(map));
	// The map is dropped only after the last set through it, since the SConstants keep a raw
	// pointer to it.
	map->drop();
}
}

namespace
{
class CFakeProbes : public IRyProbes
{
public:
	// Only the positions and radii are read by the probe bind; the other methods report failure or
	// nothing.
	bool create(u32, u32) override { return false; }
	bool setProbe(u32, const core::vector3df&, f32) override { return false; }
	bool render(IRyRenderer*, bool) override { return false; }
	bool isRendered() const override { return false; }
	const core::array<core::vector3df>& getPositions() const override { return Positions; }
	const core::array<f32>& getRadii() const override { return Radii; }
	core::array<core::vector3df> Positions;
	core::array<f32> Radii;
};

using CFakeScene = CStubSceneManager;

class CFakeLastFrame : public IRyLastFrameInfo
{
public:
	void update(bool) override {}
	f32 getFps() override { return 50.0f; }
	const core::matrix4& getPrevProjection() override { return Projection; }
	const core::matrix4& getPrevView() override { return View; }
	// Records the distance and angle the bind asks with, so the test can check them.
	bool isCameraTransition(const core::matrix4&, f32 distance, f32 degrees) override
	{
		Asked.push_back(distance);
		Asked.push_back(degrees);
		return Transition;
	}
	u32 getPrevTimeScene() override { return PrevTime; }
	void setCameraTransition() override {}
	bool isCameraTransitionSet() override { return false; }
	u32 getRenderCount() override { return 7; }
	core::matrix4 Projection, View;
	bool Transition = false;
	u32 PrevTime = 0;
	std::vector<f32> Asked;
};

class CFakeCubeMap : public IRyCubeMap
{
public:
	bool create(const io::path&, u32, video::ECOLOR_FORMAT, bool, bool) override { return false; }
	bool render(IRyRenderer*, const core::vector3df&, bool) override { return false; }
	void clear() override {}
	video::ITexture* getTexture() override { return nullptr; }
	bool isRendered() const override { return false; }
	const f32* getPosition() const override { return Position; }
	// The position the cube-map bind should send.
	f32 Position[3] = { 1.0f, 2.0f, 3.0f };
};

class CCubeNodeExt : public CFakeNodeExt
{
public:
	IRyCubeMap* getCubeMap() const override { return CubeMap; }
	const core::matrix4& getPrevWorld() const override { return PrevWorld; }
	// The instance count the InstanceCount semantic should send.
	u32 getInstanceCount() const override { return 12; }
	IRyCubeMap* CubeMap = nullptr;
	core::matrix4 PrevWorld;
};

std::vector<f32> floatsOf(const core::matrix4& m)
{
	// The 16 floats in the matrix's storage order, for exact comparison with an upload.
	return std::vector<f32>(m.pointer(), m.pointer() + 16);
}

core::matrix4 numbered(f32 start)
{
	core::matrix4 m(core::matrix4::EM4CONST_NOTHING);
	for (u32 i = 0; i < 16; ++i)
		m[i] = start + f32(i) * (i % 3 == 0 ? 1.5f : -0.25f);
	return m;
}

class EffectBindSceneStateTest : public EffectBindSceneTest
{
protected:
	//! A mesh node with a box from -1 to 1, a direct child of the root unless a parent is given.
	scene::IMeshSceneNode* addObject(const core::vector3df& position, scene::ISceneNode* parent = nullptr)
	{
		scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
		// Three vertices whose bounding box spans -1 to 1 on every axis.
		buffer->Vertices.push_back(video::S3DVertex(-1, -1, -1, 0, 0, 1, video::SColor(0), 0, 0));
		buffer->Vertices.push_back(video::S3DVertex(1, 1, 1, 0, 0, 1, video::SColor(0), 0, 0));
		buffer->Vertices.push_back(video::S3DVertex(1, -1, 1, 0, 0, 1, video::SColor(0), 0, 0));
		buffer->Indices.push_back(0);
		buffer->Indices.push_back(1);
		buffer->Indices.push_back(2);
		buffer->recalculateBoundingBox();
		scene::SMesh* mesh = new scene::SMesh();
		mesh->addMeshBuffer(buffer);
		mesh->recalculateBoundingBox();
		buffer->drop();
		scene::IMeshSceneNode* node = Device->getSceneManager()->addMeshSceneNode(mesh, parent, -1, position);
		mesh->drop();
		// Updates the absolute position so binds read the given position without a scene render.
		node->updateAbsolutePosition();
		return node;
	}
};

TEST_F(EffectBindSceneStateTest, ProbesNearestToTheNodeWithTheirWeights)
{
	CFakeScene scene;
	CRyEffectBindProbes bind(Device, &scene);
	scene::ISceneNode* node = Device->getSceneManager()->addEmptySceneNode(nullptr, -1);
	node->setPosition(core::vector3df(2, 5, 0));
	node->updateAbsolutePosition();
	SRyNodeExtMaterial record = { RY_NODE_EXT_MATERIAL_MAGIC, nullptr, 0, 0, node, 0, nullptr, nullptr, {} };
	// No probe set: the pass sets none of its constants.
	EXPECT_FALSE(bind.onSetMaterial(video::SMaterial(), &record, 0));

	CFakeProbes probes;
	scene.Probes = &probes;
	probes.Positions.push_back(core::vector3df(0, 0, 0));
	probes.Radii.push_back(4.0f);
	SConstant two(4, ERY_PARAM_FLOAT4, "p", "Probes2Nearest");
	ASSERT_TRUE(two.bindTo(&bind));
	ASSERT_TRUE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	// One probe: both indices are 0, with weights 1 and 0.
	expectFloats(values({ 0, 0, 1, 0 }), two.set().at(0).Values, "one probe");

	probes.Positions.push_back(core::vector3df(10, 0, 0));
	probes.Radii.push_back(5.0f);
	ASSERT_TRUE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	// The node (2, 5, 0) projects onto the segment from (0,0,0) to (10,0,0) at t = 0.2, giving
	// weights 0.8 and 0.2. Probe 0 is nearer (distance about 5.39 against 9.43).
	expectFloats(values({ 0, 1, 0.8f, 0.2f }), two.set().at(0).Values, "two probes");
	SConstant nearest(4, ERY_PARAM_FLOAT, "n", "ProbeNearest");
	ASSERT_TRUE(nearest.bindTo(&bind));
	expectFloats(values({ 0 }), nearest.set().at(0).Values, "nearest");

	// A node beyond the far probe: off the segment, the second is the nearest itself.
	node->setPosition(core::vector3df(14, 0, 0));
	node->updateAbsolutePosition();
	ASSERT_TRUE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	expectFloats(values({ 1, 1, 1, 0 }), two.set().at(0).Values, "beyond the far probe");

	for (int i = 2; i < 12; ++i)
	{
		probes.Positions.push_back(core::vector3df(f32(i) * 10.0f, 0, 0));
		probes.Radii.push_back(f32(i));
	}
	// The list is computed in onSetMaterial and read when the constants are set.
	ASSERT_TRUE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	SConstant list(4, ERY_PARAM_FLOAT4, "l", "ProbesList");
	SConstant listCount(4, ERY_PARAM_FLOAT, "lc", "ProbesListCount");
	SConstant count(4, ERY_PARAM_FLOAT, "c", "ProbesCount");
	ASSERT_TRUE(list.bindTo(&bind) && listCount.bindTo(&bind) && count.bindTo(&bind));
	const auto sent = list.set().at(0).Values;
	// 40 floats: ten probes as x, y, z and radius, although twelve exist. ProbesCount reports all
	// twelve.
	ASSERT_EQ(40u, sent.size());
	expectFloats(values({ 10, 0, 0, 5 }), std::vector<f32>(sent.begin() + 4, sent.begin() + 8), "probe 1");
	expectFloats(values({ 10 }), listCount.set().at(0).Values, "list count");
	expectFloats(values({ 12 }), count.set().at(0).Values, "count");
}

TEST_F(EffectBindSceneStateTest, ObjectsByIndexAndAsArrays)
{
	addObject(core::vector3df(0, 0, 0));
	scene::IMeshSceneNode* hidden = addObject(core::vector3df(99, 0, 0));
	hidden->setVisible(false);
	Device->getSceneManager()->addEmptySceneNode(); // not an object
	// Only visible mesh nodes that are direct children of the root count, so the objects are those
	// at x = 0, 1 (scaled) and 2.
	addObject(core::vector3df(1, 0, 0))->setScale(core::vector3df(2, 3, 4));
	scene::IMeshSceneNode* third = addObject(core::vector3df(2, 0, 0));
	addObject(core::vector3df(7, 7, 7), third); // nested: never counted
	CRyEffectBindObject bind(Device, nullptr);

	const struct
	{
		const char* Semantic;
		std::vector<f32> Expected;
	} rows[] = {
		{ "ObjectPos1", values({ 1, 0, 0, 1 }) },
		{ "ObjectScale1", values({ 2, 3, 4 }) },
		{ "ObjectsPos[3]", values({ 0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1 }) },
		{ "ObjectsPos[1-2]", values({ 1, 0, 0, 1, 2, 0, 0, 1 }) },
		{ "ObjectsScale[2]", values({ 1, 1, 1, 2, 3, 4 }) },
		{ "ObjectsRot[1]", values({ 0, 0, 0, 0 }) },
	};
	for (const auto& row : rows)
	{
		SConstant constant(2, ERY_PARAM_FLOAT4, "o", row.Semantic);
		ASSERT_TRUE(constant.bindTo(&bind)) << row.Semantic;
		const auto calls = constant.set();
		ASSERT_EQ(1u, calls.size()) << row.Semantic;
		EXPECT_EQ('v', calls[0].Stage);
		expectFloats(row.Expected, calls[0].Values, row.Semantic);
	}
	SConstant trans(4, ERY_PARAM_FLOAT4X4, "t", "ObjectsTrans[2]");
	ASSERT_TRUE(trans.bindTo(&bind));
	const auto matrices = trans.set().at(0).Values;
	ASSERT_EQ(32u, matrices.size());
	// Two matrices are sent. The second object sits at x = 1, and the transposed layout puts its
	// translation at index 3 of its matrix.
	EXPECT_EQ(1.0f, matrices[16 + 3]); // transposed: the translation ends the first row

	// A missing object logs its index and sends nothing of the array.
	SConstant missing(4, ERY_PARAM_FLOAT4, "o", "ObjectsPos[5]");
	ASSERT_TRUE(missing.bindTo(&bind));
	EXPECT_TRUE(missing.set().empty());
	// Object index 3 is the first that does not exist, so it is logged and nothing of the array is
	// sent.
	EXPECT_TRUE(Log.contains("CRyEffectBindObject : Object index 3 not found "));
	SConstant many(4, ERY_PARAM_FLOAT4X4, "o", "ObjectsTrans[0-300]");
	ASSERT_TRUE(many.bindTo(&bind));
	EXPECT_TRUE(many.set().empty());
	// 0-300 names 301 objects, over the limit of 200, so nothing is sent.
	EXPECT_TRUE(Log.contains("CRyEffectBindObject: Too much objects = 301 > 200 "));
	SConstant empty(4, ERY_PARAM_FLOAT4, "o", "ObjectsPos[3-2]");
	ASSERT_TRUE(empty.bindTo(&bind));
	// A reversed range is accepted when the pass is built but sends nothing.
	EXPECT_TRUE(empty.set().empty());
	for (const char* declined : { "ObjectPosition", "ObjectsPos", "ObjectsPos[x]", "ObjectPos99999999999" })
	{
		SConstant constant(4, ERY_PARAM_FLOAT4, "o", declined);
		EXPECT_FALSE(constant.bindTo(&bind)) << declined;
	}
}

TEST_F(EffectBindSceneStateTest, NodePlacementMouseAndLastFrame)
{
	scene::ISceneManager* scene = Device->getSceneManager();
	scene::ICameraSceneNode* camera = scene->addCameraSceneNode();
	camera->setNearValue(0.1f);
	addObject(core::vector3df(5, 0, 0));
	scene::IMeshSceneNode* node = addObject(core::vector3df(0, 0, -1.125f));
	// The nested node is not a direct child of the root, so its index is 0 below.
	scene::IMeshSceneNode* nested = addObject(core::vector3df(0, 0, 0), node);
	CRyEffectBindNode bind(Device, nullptr);
	SRyNodeExtMaterial record = { RY_NODE_EXT_MATERIAL_MAGIC, nullptr, 0, 0, node, 0, nullptr, nullptr, {} };
	ASSERT_TRUE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	const struct
	{
		const char* Semantic;
		std::vector<f32> Expected;
	} rows[] = {
		{ "Position", values({ 0, 0, -1.125f }) },
		{ "BoundingRadius", values({ 1.832f }) },
		{ "NodeIndex", values({ 1.0f }) },
	};
	for (const auto& row : rows)
	{
		SConstant constant(4, ERY_PARAM_FLOAT, "n", row.Semantic);
		ASSERT_TRUE(constant.bindTo(&bind)) << row.Semantic;
		expectFloats(row.Expected, constant.set().at(0).Values, row.Semantic);
	}
	// The view is the identity: the camera at the origin lies on the face of the box grown by
	// the near value (exact in binary), and a smaller near value leaves it outside.
	SConstant inside(4, ERY_PARAM_FLOAT, "n", "IsCameraInside");
	ASSERT_TRUE(inside.bindTo(&bind));
	// The box spans z from -2.125 to -0.125. Grown by 0.125 it reaches z = 0, where the camera
	// sits; grown by 0.0625 it stops at -0.0625. The near value is read at set time, without a new
	// onSetMaterial.
	camera->setNearValue(0.125f);
	expectFloats(values({ 1.0f }), inside.set().at(0).Values, "camera on the face");
	camera->setNearValue(0.0625f);
	expectFloats(values({ 0.0f }), inside.set().at(0).Values, "camera outside");
	record.Node = nested;
	ASSERT_TRUE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	SConstant index(4, ERY_PARAM_FLOAT, "n", "NodeIndex");
	ASSERT_TRUE(index.bindTo(&bind));
	expectFloats(values({ 0.0f }), index.set().at(0).Values, "nested node");
	record.Node = nullptr;
	EXPECT_FALSE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	EXPECT_TRUE(Log.contains("CRyEffectBindNode::onSetMaterial : Missing matExt->Node"));

	SRyEventReceiver receiver;
	receiver.mouseX = 32;
	receiver.mouseY = 16;
	receiver.mouseButtons = 1;
	CRyEffectBindEvent event(Device, &receiver);
	SConstant mouse(4, ERY_PARAM_FLOAT4, "m", "Mouse");
	ASSERT_TRUE(mouse.bindTo(&event));
	// On the 64 × 64 device, 32 and 16 become 0.5 and 0.25, and button mask 1 gives 1 in the third
	// value.
	expectFloats(values({ 0.5f, 0.25f, 1.0f, 0.0f }), mouse.set().at(0).Values, "mouse on 64 x 64");

	CFakeLastFrame lastFrame;
	lastFrame.View = numbered(1.0f);
	lastFrame.Projection = numbered(-2.0f);
	lastFrame.Transition = true;
	lastFrame.PrevTime = 0xFFFFFFFFu - 295; // with the start time the sum wraps to 704 ms
	CFakeScene sceneClock;
	sceneClock.StartTime = 1000;
	CRyEffectBindLastFrameInfo last(Device, &lastFrame, &sceneClock);
	SConstant transition(4, ERY_PARAM_FLOAT, "t", "CameraTransition");
	ASSERT_TRUE(transition.bindTo(&last));
	expectFloats(values({ 1.0f }), transition.set().at(0).Values, "camera transition");
	// The bind asks for a transition over distance 1 and 20 degrees.
	EXPECT_EQ(values({ 1.0f, 20.0f }), lastFrame.Asked);
	SConstant absolute(4, ERY_PARAM_FLOAT, "t", "PrevTimeSceneAbs");
	ASSERT_TRUE(absolute.bindTo(&last));
	// The wrapped sum, 704 ms, is sent in seconds.
	expectFloats(values({ 0.704f }), absolute.set().at(0).Values, "wrapped absolute time");
	SConstant viewProjection(2, ERY_PARAM_FLOAT4X4, "vp", "PrevViewProjection");
	ASSERT_TRUE(viewProjection.bindTo(&last));
	// Sent by name as Projection × View, not transposed.
	EXPECT_EQ(floatsOf(lastFrame.Projection * lastFrame.View), viewProjection.set().at(0).Values);
	SConstant count(4, ERY_PARAM_FLOAT, "r", "RenderCount");
	ASSERT_TRUE(count.bindTo(&last));
	expectFloats(values({ 7.0f }), count.set().at(0).Values, "render count");
}

TEST_F(EffectBindSceneStateTest, NodeExtensionValues)
{
	CFakeLastFrame lastFrame;
	lastFrame.View = numbered(1.0f);
	lastFrame.Projection = numbered(-2.0f);
	CRyEffectBindNodeExt bind(Device, nullptr, &lastFrame);
	scene::ISceneNode* bare = Device->getSceneManager()->addEmptySceneNode();
	SRyNodeExtMaterial record = { RY_NODE_EXT_MATERIAL_MAGIC, nullptr, 0, 0, bare, 0, nullptr, nullptr, {} };
	EXPECT_FALSE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	EXPECT_TRUE(Log.contains("CRyEffectBindNodeExt::onSetMaterial : Missing IRySceneNodeExt"));

	scene::ISceneNode* node = Device->getSceneManager()->addEmptySceneNode();
	CCubeNodeExt* ext = new CCubeNodeExt();
	ext->PrevWorld = numbered(3.0f);
	attach(node, ext);
	record.Node = node;
	ASSERT_TRUE(bind.onSetMaterial(video::SMaterial(), &record, 0));
	SConstant cubeMap(4, ERY_PARAM_FLOAT3, "c", "CubeMapPosition");
	ASSERT_TRUE(cubeMap.bindTo(&bind));
	// With no cube map the position is zeros. The cube map is read at set time, so assigning it
	// afterwards changes the next set.
	expectFloats(values({ 0, 0, 0 }), cubeMap.set().at(0).Values, "no cube map");
	CFakeCubeMap map;
	ext->CubeMap = &map;
	expectFloats(values({ 1, 2, 3 }), cubeMap.set().at(0).Values, "cube map");

	const core::matrix4 product = lastFrame.Projection * lastFrame.View * ext->PrevWorld;
	SConstant named(2, ERY_PARAM_FLOAT4X4, "m", "PrevWorldViewProjection");
	ASSERT_TRUE(named.bindTo(&bind));
	// By name the product Projection × View × PrevWorld is sent as stored; by register it is
	// transposed.
	EXPECT_EQ(floatsOf(product), named.set().at(0).Values);
	SConstant registered(2, ERY_PARAM_FLOAT4X4, "m", "PrevWorldViewProjection", 0, 16);
	ASSERT_TRUE(registered.bindTo(&bind));
	EXPECT_EQ(floatsOf(product.getTransposed()), registered.set().at(0).Values);
	SConstant instances(2, ERY_PARAM_FLOAT, "i", "InstanceCount", 4, 4);
	ASSERT_TRUE(instances.bindTo(&bind));
	// Only one float is sent, even though the register size is 4.
	expectFloats(values({ 12.0f }), instances.set().at(0).Values, "instance count");
}
}
