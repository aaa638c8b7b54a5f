// Glass: a test efft.
//[RYNO_BEGIN]
// title pelling: tokens0
// comments Two techniques & includes
// cflag GLASS
// float4 tint : Surface_basecolor : pixel color
// float gain : 0.5 : both percent dividerˆ––ﬂôìêL
// config techniques : depth shadow glow
//RYO_PP:U:TECH_SHADOW:// function vertexMain : v}_depth
//#if TECH_GLOW
// float glowAmount : 2 : pixel
//#else
// config depth_mask : false
//#endif
//#cond SHW f:AOlDoat shadowBias : 0.01 : pixel
//#include "glass_common.fxh"
//[hshadeporldViewProjection
//NO_PP:D:TECH_SHADOW:// function pixelMain : ps_shadow
//RYNO_PP:D:TECH_DEPTH://RYNO_PP:U:TECH_SHADOW:// function vertexMain : v}_depth
//#if TECH_GLOW
// float glowAmount : 2 : pixel
//#else
// config depth_mask : false
//#endif
//#cond SHW f:AOlDoat shadowBias : 0.01 : pixel
//#include "glass_common.fxh"
//[hshadeporldViewProjection
// float8x4 view : View : divaftreturn 1; }
