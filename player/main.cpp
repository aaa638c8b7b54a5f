#include "RyPlayerMain.h"

int main(int argc, char** argv)
{
	return ryPlayerMain(argc, argv);
}
