// The files the advanced renderer context loads, and the scene shaders a renderer draws with.
// Each path is already resolved through the asset locations.
#ifndef S_RY_RENDERER_SHADER_FILES_H_INCLUDED
#define S_RY_RENDERER_SHADER_FILES_H_INCLUDED

#include <irrString.h>

struct SRyRendererShaderFiles
{
	//! Nonzero: the morphological and temporal antialias are loaded (and their files opened).
	irr::s32 AntialiasOption = 0;
	irr::core::stringc LppDepthClear;
	irr::core::stringc LppLightPass;
	irr::core::stringc LppShadowDepth;
	irr::core::stringc GaussianBlur;
	irr::core::stringc DownSampleBlur;
	irr::core::stringc ComposeUpSample;
	irr::core::stringc LightStreakMaxInt;
	irr::core::stringc LightStreakDraw;
	irr::core::stringc GlowAlphaMul;
	irr::core::stringc DofCocArtist;
	irr::core::stringc DofCocPhysical;
	irr::core::stringc Dof;
	irr::core::stringc Gamma;
	irr::core::stringc BlendAntialias;
	irr::core::stringc VolumetricSpotLight;
	irr::core::stringc VolumetricPointLight;
	irr::core::stringc SmaaEdgeDetection;
	irr::core::stringc SmaaBlendingWeight;
	irr::core::stringc SmaaNeighborhoodBlending;
	irr::core::stringc AreaTexture;
	irr::core::stringc SearchTexture;
};

//! The number of files, and the file name each field is resolved from, in field order.
const irr::u32 RY_RENDERER_SHADER_FILE_COUNT = 21;
extern const char* const RyRendererShaderFileNames[RY_RENDERER_SHADER_FILE_COUNT];
//! The field of that index (0 to 20, in field order); null past the end.
irr::core::stringc* ryRendererShaderFile(SRyRendererShaderFiles& files, irr::u32 index);

struct SRyRendererShaderNames
{
	//! The scene shader of opaque materials ("Lpp.hlsl").
	irr::core::stringc LppShaderFile;
	//! The scene shader of transparent materials ("Forward.hlsl").
	irr::core::stringc ForwardShaderFile;
};

#endif
