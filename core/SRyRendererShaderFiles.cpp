/*
 * Holds the renderer's shader and texture file names, and maps an index from 0 below
 * RY_RENDERER_SHADER_FILE_COUNT to the matching string field of a SRyRendererShaderFiles.
 */
#include "SRyRendererShaderFiles.h"

// Entry i names the file of field i in ryRendererShaderFile's table, so the two lists keep one
// order.
const char* const RyRendererShaderFileNames[RY_RENDERER_SHADER_FILE_COUNT] = { "LppDepthClear.hlsl",
	"LppLightPass.hlsl", "LppShadowDepth.hlsl", "GaussianBlur.hlsl", "DownSampleBlur.hlsl", "ComposeUpSample.hlsl",
	"LightStreakMaxInt.hlsl", "LightStreakDraw.hlsl", "GlowAlphaMul.hlsl", "DofCocArtist.hlsl",
	"DofCocPhysical.hlsl", "Dof.hlsl", "Gamma.hlsl", "BlendAntialias.hlsl", "VolumetricSpotLight.hlsl",
	"VolumetricPointLight.hlsl", "SMAA-1-LumaEdgeDetection.fx", "SMAA-2-BlendingWeightCalculation.fx",
	"SMAA-3-NeighborhoodBlending.fx", "AreaTexDX9.png", "SearchTex.png" };

irr::core::stringc* ryRendererShaderFile(SRyRendererShaderFiles& files, irr::u32 index)
{
	irr::core::stringc* const fields[RY_RENDERER_SHADER_FILE_COUNT] = { &files.LppDepthClear, &files.LppLightPass,
		&files.LppShadowDepth, &files.GaussianBlur, &files.DownSampleBlur, &files.ComposeUpSample,
		&files.LightStreakMaxInt, &files.LightStreakDraw, &files.GlowAlphaMul, &files.DofCocArtist,
		&files.DofCocPhysical, &files.Dof, &files.Gamma, &files.BlendAntialias, &files.VolumetricSpotLight,
		&files.VolumetricPointLight, &files.SmaaEdgeDetection, &files.SmaaBlendingWeight,
		&files.SmaaNeighborhoodBlending, &files.AreaTexture, &files.SearchTexture };
	// An index at or past the count gives null instead of reading beyond the table.
	return index < RY_RENDERER_SHADER_FILE_COUNT ? fields[index] : nullptr;
}
