// Glass: a test effect in the engine's own effect text.
//[RYNO_BEGIN]
// title Glass pane
// subject "odd" spelling: tokens0
// comments Two techniques & includes
// cflag GLASS
// float4 tint : Surface_basecolor : pixel color
// float gain : 0.5 : both percent divider
// float3 offs : 1,2,3 : vertex
// float4x4 wvp : WorldViewProjection
// float4x4 view : View : divafter instancecount
// int count : 7
// texture : Bump : clamp trilinear
// texture : Color : repeat srgb linear
// texture envMap : sky.dds : cube vertex
// texture 5 : noise.png : 3d filterPoint noMipMap r32f
// config baseMaterial : transparent_one_one
// config render : fx
// config tangents
// config depth_func : LEQUAL
// config techniques : depth shadow glow
//RYNO_PP:D:TECH_SHADOW:// function pixelMain : ps_shadow
//RYNO_PP:D:TECH_DEPTH://RYNO_PP:U:TECH_SHADOW:// function vertexMain : vs_depth
//#if TECH_GLOW
// float glowAmount : 2 : pixel
//#else
// config depth_mask : false
//#endif
//#cond SHADOW: float shadowBias : 0.01 : pixel
//#include "glass_common.fxh"
//[RYNO_END]
// float ignored : 1
float4 ps_main() : COLOR { return 1; }
