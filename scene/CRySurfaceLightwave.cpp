/*
 * Implements a LightWave-style surface: an array of channels, each a value plus an image and an
 * image option, that is read from and written to a fixed-function material and turned into shader
 * compile macros and effect texture bindings. setFromMaterial and applyToMaterial convert between
 * the channels and material types, colours and texture layers. getMacroFlags builds a bit word
 * from the channels and from the extension found for the node, and getEffectCompileParameters
 * emits one named macro per set bit, in bit order. setEffectTextures and
 * setEffectTextureOnMaterial bind channel images to effect parameters found by a semantic made of
 * "LW_Tex_" and the channel name.
 */
#include "CRySurfaceLightwave.h"

#include "IRyEffect.h"
#include "IRySceneNodeExt.h"
#include "ITextureIndirect.h"
#include "RyEffectRynoTables.h"
#include "RyLog.h"

#include <cmath>
#include <cstring>

using namespace irr;

namespace
{
// Channels whose images reach effects, in the order they are bound.
const u32 EFFECT_TEXTURE_CHANNELS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, ERYLW_REFLECTION_IMAGE, ERYLW_REFRACTION_IMAGE};

// Macro i is emitted when bit i of getMacroFlags is set, so this order must match the flag bits:
// 0x200 is bit 9, USE_TEX_NORMAL, set for a bump image.
const c8* const MACRO_NAMES[] = {
	"USE_TEX_COLOR", "USE_TEX_LUMINOSITY", "USE_TEX_DIFFUSE", "USE_TEX_SPECULAR", "USE_TEX_GLOSSINESS",
	"USE_TEX_REFLECIMG", "USE_TEX_REFLECTIVITY", "USE_TEX_TRANSPARENCY", "USE_TEX_TRANSLUCENCY",
	"USE_TEX_NORMAL", "USE_TRANSPARENT", "USE_TRANSLUCENCY", "USE_TEX_REFLECCUBE", "USE_TANGENT", "USE_UV2",
	"USE_UV2INTEX2", "USE_UV2_TEX_COLOR", "USE_UV2_TEX_LUMINOSITY", "USE_UV2_TEX_DIFFUSE",
	"USE_UV2_TEX_SPECULAR", "USE_UV2_TEX_GLOSSINESS", "USE_UV2_TEX_REFLECTIVITY", "USE_UV2_TEX_TRANSPARENCY",
	"USE_UV2_TEX_TRANSLUCENCY", "USE_UV2_TEX_NORMAL", "USE_CUBEMAPAABB", "USE_NODECUBEMAP",
	"USE_INSTANCEDATA", "USE_INSTANCEDATAANIM"};
// There are 29 names, so flag bits above bit 28 never become macros.
const u32 MACRO_COUNT = sizeof(MACRO_NAMES) / sizeof(MACRO_NAMES[0]);

// Channel-word bit of the mesh buffer for each of the nine second-UV macros, in macro order.
const u32 UV2_CHANNEL_BITS[] = {0x1, 0x4, 0x2, 0x8, 0x100, 0x10, 0x20, 0x80, 0x40};

// Links the bump channel to the parallax material's MaterialTypeParam: a bump of 1 becomes 0.035,
// and setFromMaterial divides it back.
const f32 BUMP_SCALE = 0.035f;
// Returned by getChannelColor for an out-of-range channel, so callers still read valid floats.
const f32 ZERO_COLOR[4] = {0.f, 0.f, 0.f, 0.f};

// Weighted grey level in 0..1: pure red 255 gives 0.3 and white gives 1.0.
f32 luminance(video::SColor colour)
{
	return 0.3f * colour.getRed() / 255.f + 0.59f * colour.getGreen() / 255.f + 0.11f * colour.getBlue() / 255.f;
}

// Rounds to nearest and clamps. For example, 0.5 gives floor(128.0) = 128, 1.2 gives 306, which is
// clamped to 255, and negative values give 0.
u32 toByte(f32 value)
{
	const f32 scaled = std::floor(value * 255.f + 0.5f);
	return scaled <= 0.f ? 0 : scaled >= 255.f ? 255 : u32(scaled);
}

// Each component is scaled before conversion, and alpha is always 255: the default base colour
// 0.78 with diffuse 1 gives 199 per component.
video::SColor toColour(const f32* rgb, f32 scale)
{
	return video::SColor(255, toByte(rgb[0] * scale), toByte(rgb[1] * scale), toByte(rgb[2] * scale));
}
} // namespace

// Starts from all-zero channels and then sets the non-zero defaults; with every image null and
// transparency 0, applyToMaterial picks EMT_SOLID.
CRySurfaceLightwave::CRySurfaceLightwave() : ReflectionImage2(nullptr), InstanceDataTexture(nullptr), InstanceDataCount(0)
{
	std::memset(Channels, 0, sizeof(Channels));
	setChannelColor(ERYLW_BASE_COLOR, 0.78f, 0.78f, 0.78f);
	setChannelFloat(ERYLW_DIFFUSE, 1.f);
	setChannelFloat(ERYLW_BUMP, 1.f);
	setChannelFloat(ERYLW_GLOSSINESS, 0.4f);
	setChannelFloat(ERYLW_LINE_SIZE, 1.f);
	setChannelFloat(ERYLW_VERTEX_COLORING, 1.f);
}

// Copies ERYLW_CHANNEL_COUNT entries from the caller's array, which must be that long; null leaves
// the channels unchanged.
void CRySurfaceLightwave::setChannels(const SRyLightwaveChannel* channels)
{
	if (channels)
		std::memcpy(Channels, channels, sizeof(Channels));
}

// An out-of-range k is ignored here and in the other setters; the getters answer 0, 0, ZERO_COLOR
// or null for it.
void CRySurfaceLightwave::setChannelFloat(u32 k, f32 value)
{
	if (k < ERYLW_CHANNEL_COUNT)
		Channels[k].Value.Float = value;
}

void CRySurfaceLightwave::setChannelInt(u32 k, s32 value)
{
	if (k < ERYLW_CHANNEL_COUNT)
		Channels[k].Value.Int = value;
}

void CRySurfaceLightwave::setChannelColor(u32 k, f32 r, f32 g, f32 b)
{
	if (k >= ERYLW_CHANNEL_COUNT)
		return;
	Channels[k].Value.Color[0] = r;
	Channels[k].Value.Color[1] = g;
	Channels[k].Value.Color[2] = b;
}

void CRySurfaceLightwave::setChannelImage(u32 k, video::ITexture* image)
{
	if (k < ERYLW_CHANNEL_COUNT)
		Channels[k].Image = image;
}

void CRySurfaceLightwave::setChannelImageOption(u32 k, u8 option)
{
	if (k < ERYLW_CHANNEL_COUNT)
		Channels[k].ImageOption = option;
}

f32 CRySurfaceLightwave::getChannelFloat(u32 k) const
{
	return k < ERYLW_CHANNEL_COUNT ? Channels[k].Value.Float : 0.f;
}

s32 CRySurfaceLightwave::getChannelInt(u32 k) const
{
	return k < ERYLW_CHANNEL_COUNT ? Channels[k].Value.Int : 0;
}

const f32* CRySurfaceLightwave::getChannelColor(u32 k) const
{
	return k < ERYLW_CHANNEL_COUNT ? Channels[k].Value.Color : ZERO_COLOR;
}

video::ITexture* CRySurfaceLightwave::getChannelImage(u32 k) const
{
	return k < ERYLW_CHANNEL_COUNT ? Channels[k].Image : nullptr;
}

void CRySurfaceLightwave::setFromMaterial(const video::SMaterial& m)
{
	// Every channel is rebuilt from zero, so constructor defaults such as bump 1 and line size 1
	// are lost unless the material sets them again.
	std::memset(Channels, 0, sizeof(Channels));
	setChannelColor(ERYLW_BASE_COLOR, m.DiffuseColor.getRed() / 255.f, m.DiffuseColor.getGreen() / 255.f,
		m.DiffuseColor.getBlue() / 255.f);
	Channels[ERYLW_BASE_COLOR].Image = m.TextureLayer[0].Texture;
	setChannelFloat(ERYLW_DIFFUSE, 1.f);
	setChannelFloat(ERYLW_LUMINOSITY, luminance(m.EmissiveColor));
	setChannelFloat(ERYLW_SPECULARITY, luminance(m.SpecularColor));
	// Shininess 128 maps to glossiness 1, and applyToMaterial multiplies back.
	setChannelFloat(ERYLW_GLOSSINESS, m.Shininess / 128.f);
	const s32 type = m.MaterialType;
	// Reflection options 2 together with a reflection image is what applyToMaterial and
	// getMacroFlags read as a reflection image.
	if (type == video::EMT_REFLECTION_2_LAYER)
	{
		setChannelFloat(ERYLW_REFLECTIVITY, 1.f);
		setChannelInt(ERYLW_REFLECTION_OPTIONS, 2);
		Channels[ERYLW_REFLECTION_IMAGE].Image = m.TextureLayer[1].Texture;
	}
	// An alpha-channel material reuses its base texture as the transparency image; the
	// vertex-alpha types only set a non-zero transparency value.
	if (type == video::EMT_TRANSPARENT_ALPHA_CHANNEL)
		Channels[ERYLW_TRANSPARENCY].Image = m.TextureLayer[0].Texture;
	else if (type == video::EMT_TRANSPARENT_VERTEX_ALPHA || type == video::EMT_TRANSPARENT_REFLECTION_2_LAYER
		|| type == video::EMT_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA)
		setChannelFloat(ERYLW_TRANSPARENCY, 1.f);
	if (type == video::EMT_PARALLAX_MAP_SOLID || type == video::EMT_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA)
	{
		Channels[ERYLW_BUMP].Image = m.TextureLayer[1].Texture;
		// Undoes BUMP_SCALE: a param of 0.035 gives bump 1.
		setChannelFloat(ERYLW_BUMP, m.MaterialTypeParam / BUMP_SCALE);
	}
	// Sidedness 3 means double-sided, which matches the != 3 test in applyToMaterial.
	setChannelInt(ERYLW_SIDEDNESS, m.BackfaceCulling ? 0 : 3);
	if (m.PointCloud)
	{
		setChannelInt(ERYLW_RENDER_OUTLINES, 1);
		setChannelFloat(ERYLW_LINE_SIZE, m.Thickness);
	}
	else if (m.Wireframe)
	{
		setChannelInt(ERYLW_RENDER_OUTLINES, 1);
		setChannelFloat(ERYLW_LINE_SIZE, 0.5f);
	}
	if (m.ColorMaterial == video::ECM_DIFFUSE)
		setChannelFloat(ERYLW_VERTEX_COLORING, 1.f);
}

void CRySurfaceLightwave::applyToMaterial(video::SMaterial& m)
{
	const SRyLightwaveChannel* c = Channels;
	const bool hasBump = c[ERYLW_BUMP].Image != nullptr;
	// Reflection counts only with options of at least 2, a reflection image, and either a non-zero
	// reflectivity or a reflectivity image.
	const bool reflective = c[ERYLW_REFLECTION_OPTIONS].Value.Int >= 2 && c[ERYLW_REFLECTION_IMAGE].Image
		&& (c[ERYLW_REFLECTIVITY].Value.Float != 0.f || c[ERYLW_REFLECTIVITY].Image);
	video::E_MATERIAL_TYPE type;
	// Bump outranks reflection, and any transparency picks a transparent variant. A transparency
	// image with a bump gives EMT_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA; the same without a bump
	// but reflective gives EMT_TRANSPARENT_REFLECTION_2_LAYER.
	if (c[ERYLW_TRANSPARENCY].Image)
		type = hasBump ? video::EMT_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA
			: reflective ? video::EMT_TRANSPARENT_REFLECTION_2_LAYER : video::EMT_TRANSPARENT_ALPHA_CHANNEL;
	else if (c[ERYLW_TRANSPARENCY].Value.Float != 0.f)
		type = hasBump ? video::EMT_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA
			: reflective ? video::EMT_TRANSPARENT_REFLECTION_2_LAYER : video::EMT_TRANSPARENT_VERTEX_ALPHA;
	else
		type = hasBump ? video::EMT_PARALLAX_MAP_SOLID : reflective ? video::EMT_REFLECTION_2_LAYER : video::EMT_SOLID;
	m.MaterialType = type;
	const bool bumpType = type == video::EMT_PARALLAX_MAP_SOLID || type == video::EMT_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA;
	if (bumpType)
		m.MaterialTypeParam = c[ERYLW_BUMP].Value.Float * BUMP_SCALE;

	// For vertex-alpha types the vertex-colouring channel is ignored and ECM_DIFFUSE is forced.
	if (type == video::EMT_TRANSPARENT_VERTEX_ALPHA || type == video::EMT_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA)
		m.ColorMaterial = video::ECM_DIFFUSE;
	else
		m.ColorMaterial = c[ERYLW_VERTEX_COLORING].Value.Float != 0.f ? video::ECM_DIFFUSE : video::ECM_AMBIENT;

	const f32* base = c[ERYLW_BASE_COLOR].Value.Color;
	m.DiffuseColor = toColour(base, c[ERYLW_DIFFUSE].Value.Float);
	m.EmissiveColor = toColour(base, c[ERYLW_LUMINOSITY].Value.Float);
	const f32 grey[3] = {1.f, 1.f, 1.f};
	// Specular is a grey level: specularity 0.5 gives 128 on every component.
	m.SpecularColor = toColour(grey, c[ERYLW_SPECULARITY].Value.Float);
	m.Shininess = c[ERYLW_GLOSSINESS].Value.Float * 128.f;

	// A line size below 1 selects wireframe, and 1 or more selects point cloud with that
	// thickness; a size of 0 or less clears both. Without outlines, the material's own flags are
	// left as they are.
	if (c[ERYLW_RENDER_OUTLINES].Value.Int != 0)
	{
		const f32 size = c[ERYLW_LINE_SIZE].Value.Float;
		m.Wireframe = size > 0.f && size < 1.f;
		m.PointCloud = size >= 1.f;
		if (size >= 1.f)
			m.Thickness = size;
	}
	m.BackfaceCulling = c[ERYLW_SIDEDNESS].Value.Int != 3;

	m.TextureLayer[0].Texture = c[ERYLW_BASE_COLOR].Image;
	m.TextureLayer[0].SRGB = c[ERYLW_BASE_COLOR].ImageOption;
	// Layer 1 takes the reflection image for reflection types or the bump image for parallax
	// types; for other types it keeps whatever it held.
	if (type == video::EMT_REFLECTION_2_LAYER || type == video::EMT_TRANSPARENT_REFLECTION_2_LAYER)
	{
		m.TextureLayer[1].Texture = c[ERYLW_REFLECTION_IMAGE].Image;
		m.TextureLayer[1].SRGB = c[ERYLW_REFLECTION_IMAGE].ImageOption;
	}
	else if (bumpType)
	{
		m.TextureLayer[1].Texture = c[ERYLW_BUMP].Image;
		m.TextureLayer[1].SRGB = c[ERYLW_BUMP].ImageOption;
	}
	m.NormalizeNormals = true;
	// Every texture layer gets a LOD bias of -8, not only the layers set above.
	for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i)
		m.TextureLayer[i].LODBias = -8;
}

bool CRySurfaceLightwave::needTangents() const
{
	// Only a bump image calls for tangents; a bump value alone does not.
	return Channels[ERYLW_BUMP].Image != nullptr;
}

u32 CRySurfaceLightwave::getMacroFlags(scene::ISceneNode* node) const
{
	bool uv2 = false;
	bool tangents = false;
	video::ITexture* nodeCubeMap = nullptr;
	bool boxEnabled = false;
	u32 channelWord = 0;
	// Without an extension for the node, the tangent, second-UV, node cube-map, box and
	// per-channel UV2 bits all stay clear.
	IRySceneNodeExt* ext = ryFindSceneNodeExt(node);
	if (ext)
	{
		uv2 = ext->hasMeshBufferVertexFlags();
		tangents = ext->needTangents();
		nodeCubeMap = ext->getCubeMapTexture();
		boxEnabled = ext->isCubeMapAABBEnabled();
		// The channel word of the first material wearing this surface.
		for (u32 i = 0; ext->getMaterialSurface(i); ++i)
		{
			// The scan ends at the first material without a surface, so a surface after such a gap
			// is never found and the channel word stays 0.
			if (ext->getMaterialSurface(i) == this)
			{
				u32 uvs = 0;
				ext->getMeshBufferVertexFlags(i, uvs, channelWord);
				break;
			}
		}
	}

	const SRyLightwaveChannel* c = Channels;
	u32 flags = 0;
	const u32 plainTextures[] = {ERYLW_BASE_COLOR, ERYLW_LUMINOSITY, ERYLW_DIFFUSE, ERYLW_SPECULARITY, ERYLW_GLOSSINESS};
	// Bits 0 to 4 follow the order of plainTextures: an image in the luminosity channel sets 0x2.
	for (u32 i = 0; i < 5; ++i)
		if (c[plainTextures[i]].Image)
			flags |= 1u << i;
	video::ITexture* reflection = c[ERYLW_REFLECTION_IMAGE].Image;
	const bool reflectionImage = reflection && c[ERYLW_REFLECTION_OPTIONS].Value.Int >= 2;
	if (reflectionImage)
	{
		flags |= 0x20;
		if (c[ERYLW_REFLECTIVITY].Image)
			flags |= 0x40;
		// A forwarding texture is judged by what it stands for.
		video::ITexture* shown = video::ITextureIndirect::resolve(reflection);
		// 0x1000 marks a cube-map reflection image.
		if (shown && shown->getType() == video::ETT_CUBEMAP)
			flags |= 0x1000;
		// The pointer is compared with the node's proxy, so only a surface that holds that very
		// proxy gets 0x4000000.
		if (nodeCubeMap && reflection == nodeCubeMap)
			flags |= 0x4000000;
	}
	// The box corrects the lookup of the node's own cube map, whatever the reflection options say.
	if (nodeCubeMap && reflection == nodeCubeMap && boxEnabled)
		flags |= 0x2000000;
	if (c[ERYLW_TRANSPARENCY].Image)
		flags |= 0x80;
	if (c[ERYLW_TRANSLUCENCY].Image)
		flags |= 0x100;
	if (c[ERYLW_BUMP].Image)
		flags |= 0x200;
	// 0x400 also decides the base material type in getEffectCompileParameters.
	if (c[ERYLW_TRANSPARENCY].Image || c[ERYLW_TRANSPARENCY].Value.Float != 0.f)
		flags |= 0x400;
	if (c[ERYLW_TRANSLUCENCY].Image || c[ERYLW_TRANSLUCENCY].Value.Float != 0.f)
		flags |= 0x800;
	if (tangents)
		flags |= 0x2000;
	if (uv2)
		flags |= 0x4000;
	// 0x8000 needs both tangents and a second UV set.
	if (tangents && uv2)
		flags |= 0x8000;
	// Each of the nine channel-word bits maps to bits 16 to 24: a channel word of 0x4 sets
	// 0x20000, which is USE_UV2_TEX_LUMINOSITY.
	for (u32 i = 0; i < 9; ++i)
		if (channelWord & UV2_CHANNEL_BITS[i])
			flags |= 0x10000u << i;
	if (InstanceDataTexture)
	{
		flags |= 0x8000000;
		// A count above 1 adds the animated bit on top of the plain instance-data bit.
		if (InstanceDataCount > 1)
			flags |= 0x10000000;
	}
	return flags;
}

bool CRySurfaceLightwave::getEffectCompileParameters(s32& baseMaterialType, SRyEffectMacro* macros, u32& count,
	scene::ISceneNode* node)
{
	const u32 flags = getMacroFlags(node);
	// On entry, count is the capacity of macros; on return, it is the number of macros written. A
	// count of 0 skips macro output and only sets the base type.
	if (count != 0)
	{
		u32 written = 0;
		for (u32 bit = 0; bit < MACRO_COUNT; ++bit)
		{
			if (!(flags & (1u << bit)))
				continue;
			// With count 3 and three flags set, the third flag fails because 2 + 1 >= 3, so only
			// two macros fit.
			if (!macros || written + 1 >= count)
			{
				// The closing record needs its own place.
				ryEngineLog(RY_LOG_ERROR, "CRySurfaceLightwave::getEffectCompileParameters Not enough space for macros");
				return false;
			}
			macros[written].Name = MACRO_NAMES[bit];
			macros[written].Definition = nullptr;
			++written;
		}
		macros[written].Name = nullptr;
		macros[written].Definition = nullptr;
		// The returned count leaves out the closing record.
		count = written;
	}
	// The base type follows only the transparency bit, regardless of bump or reflection.
	baseMaterialType = (flags & 0x400) ? video::EMT_TRANSPARENT_ALPHA_CHANNEL : video::EMT_SOLID;
	return true;
}

bool CRySurfaceLightwave::setEffectTextures(IRyEffect* effect)
{
	if (!effect)
		return false;
	// The array is reused for every channel, and set_used(0) empties it before each lookup.
	core::array<const SParameter*> parameters;
	for (u32 channel : EFFECT_TEXTURE_CHANNELS)
	{
		const core::stringc semantic = core::stringc("LW_Tex_") + ryGetLightwaveChannelName(channel);
		parameters.set_used(0);
		effect->getParametersBySemantic(nullptr, semantic.c_str(), parameters);
		// Every parameter with the semantic gets the image, and a channel with no matching
		// parameter is skipped. The first failure stops the binding, leaving earlier channels
		// already bound.
		for (u32 i = 0; i < parameters.size(); ++i)
		{
			if (!effect->setParameterTexture(parameters[i], Channels[channel].Image, Channels[channel].ImageOption != 0))
			{
				ryEngineLog(RY_LOG_ERROR, "CRySurfaceLightwave::setEffectTextures setSamplerTexture failed for %s",
					semantic.c_str());
				return false;
			}
		}
	}
	return true;
}

bool CRySurfaceLightwave::setEffectTextureOnMaterial(video::SMaterial& material, IRyEffect* effect, u32 technique,
	u32 pass)
{
	if (!effect)
		return false;
	struct SExtra
	{
		const c8* Semantic;
		video::ITexture* Texture;
	};
	core::array<const SParameter*> parameters;
	// Binds one texture to every parameter with the semantic for the given technique and pass, and
	// returns false at the first failure.
	auto place = [&](const c8* semantic, video::ITexture* texture, u8 option) {
		parameters.set_used(0);
		effect->getParametersBySemantic(nullptr, semantic, parameters);
		for (u32 i = 0; i < parameters.size(); ++i)
		{
			if (!effect->setMaterialTexture(technique, pass, parameters[i], material, texture, option != 0))
			{
				ryEngineLog(RY_LOG_ERROR,
					"CRySurfaceLightwave::setEffectTextureOnMaterial setSamplerTextureOnMaterial failed for %s", semantic);
				return false;
			}
		}
		return true;
	};
	for (u32 channel : EFFECT_TEXTURE_CHANNELS)
	{
		const core::stringc semantic = core::stringc("LW_Tex_") + ryGetLightwaveChannelName(channel);
		if (!place(semantic.c_str(), Channels[channel].Image, Channels[channel].ImageOption))
			return false;
	}
	// These two textures are bound after the channels, always with option false.
	const SExtra extras[] = {{"LW_Tex_ReflectionImage2", ReflectionImage2}, {"LW_Tex_InstanceData", InstanceDataTexture}};
	for (const SExtra& extra : extras)
		if (!place(extra.Semantic, extra.Texture, 0))
			return false;
	return true;
}

bool CRySurfaceLightwave::fillTextureLayer(video::SMaterial& material)
{
	// Only an empty layer 0 is filled, so a texture already on the material wins; the result is
	// always true.
	if (!material.TextureLayer[0].Texture)
	{
		material.TextureLayer[0].Texture = Channels[ERYLW_BASE_COLOR].Image;
		material.TextureLayer[0].SRGB = Channels[ERYLW_BASE_COLOR].ImageOption;
	}
	return true;
}

IRySurface* CRySurfaceLightwave::clone()
{
	// The copy gets only the channels; ReflectionImage2 and the instance-data texture and count
	// start at their constructor values.
	CRySurfaceLightwave* copy = new CRySurfaceLightwave();
	copy->setChannels(Channels);
	return copy;
}
