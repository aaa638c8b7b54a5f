// Sanitizer builds only: keeps the software Vulkan driver mapped for the whole test. The loader
// unloads it when the instance goes, and LeakSanitizer then sees what the driver keeps without
// knowing whose it is, so tools/lsan-suppressions.txt could not name it.
#include <dlfcn.h>

namespace
{
struct SKeepVulkanDriverLoaded
{
	SKeepVulkanDriverLoaded() { dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE); }
} KeepVulkanDriverLoaded;
} // namespace
