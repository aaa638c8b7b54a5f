// The draw path: material record to render state, the 3-D and 2-D modes, bindings, the frame
// rings, hardware buffers and the draw operations.
#include "CRdD3D12Driver.h"

namespace irr
{
namespace video
{

bool CRdD3D12Driver::initDrawPath()
{
	return true;
}

} // namespace video
} // namespace irr
