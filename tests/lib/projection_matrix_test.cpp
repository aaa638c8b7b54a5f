// The library's perspective projections map the near plane to depth 0 and the far plane to
// depth 1 for every range a float holds: an object framed from 1e20 away has planes whose
// product passes the float range, and the depth term was worked out from that product.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>

using namespace irr;

namespace
{
enum EBuilder
{
	FovLH,
	FovRH,
	SizeLH,
	SizeRH
};

struct SProjectionCase
{
	EBuilder Builder;
	f32 Near;
	f32 Far;
};

core::matrix4 build(const SProjectionCase& c)
{
	core::matrix4 m;
	switch (c.Builder)
	{
	case FovLH: m.buildProjectionMatrixPerspectiveFovLH(1.f, 1.f, c.Near, c.Far); break;
	case FovRH: m.buildProjectionMatrixPerspectiveFovRH(1.f, 1.f, c.Near, c.Far); break;
	case SizeLH: m.buildProjectionMatrixPerspectiveLH(c.Near, c.Near, c.Near, c.Far); break;
	case SizeRH: m.buildProjectionMatrixPerspectiveRH(c.Near, c.Near, c.Near, c.Far); break;
	}
	return m;
}

// Depth after the divide of a point on the view axis at distance d in front of the camera.
double depthAt(const core::matrix4& m, double d)
{
	const double z = m[11] > 0 ? d : -d; // right-handed views look down -Z
	return (m[10] * z + m[14]) / (m[11] * z);
}
}

TEST(ProjectionMatrix, NearAndFarPlanesMapToZeroAndOneOverEveryRange)
{
	const SProjectionCase cases[] = {
		{FovLH, 1.f, 1000.f}, {FovRH, 1.f, 1000.f}, {SizeLH, 1.f, 1000.f}, {SizeRH, 1.f, 1000.f},
		// an object of radius 1.7e20 seen from 1.5 radii away
		{FovLH, 8.2e19f, 4.5e20f}, {FovRH, 8.2e19f, 4.5e20f}, {SizeLH, 8.2e19f, 4.5e20f},
		{SizeRH, 8.2e19f, 4.5e20f},
		{FovLH, 1e30f, 3e38f}, {FovRH, 1e30f, 3e38f},
	};
	for (const SProjectionCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "builder " << c.Builder << ", near " << c.Near << ", far " << c.Far);
		const core::matrix4 m = build(c);
		for (u32 i = 0; i < 16; ++i)
			ASSERT_TRUE(std::isfinite(m[i])) << "element " << i;
		EXPECT_NEAR(depthAt(m, c.Near), 0.0, 1e-5);
		EXPECT_NEAR(depthAt(m, c.Far), 1.0, 1e-5);
	}
}
