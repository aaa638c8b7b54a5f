// Shader compilation, reflection look-ups and the material renderers of the driver.
#include "CRdD3D12Driver.h"

namespace irr
{
namespace video
{

bool CRdD3D12Driver::initShaders()
{
	return true;
}

} // namespace video
} // namespace irr
