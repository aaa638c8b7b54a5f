// Light streaks: the bright part of the picture smeared in both directions along one angle by
// four passes each (every pass reaching four times as far as the one before), then added onto
// the target.
#ifndef C_RY_POST_LIGHT_STREAK_H_INCLUDED
#define C_RY_POST_LIGHT_STREAK_H_INCLUDED

#include "CRyPostEffect.h"
#include "SRyLightStreakSettings.h"

class CRyPostLightStreak
{
public:
	//! One draw of the streak: its "passn", its direction's sign and whether it draws into work
	//! texture A (else B) from the other one.
	struct SPass
	{
		irr::s32 PassNumber;
		irr::f32 DirectionSign;
		bool IntoA;
	};
	static constexpr irr::u32 PASS_COUNT = 8;
	//! The eight streak draws in order: passn 1 to 4 into A, B, A, B forwards, then backwards.
	static const SPass* getPasses();

	//! The compose effect is the context's (not owned); false when either file fails.
	bool load(CRyPostEffect* compose, IRyEffectManager* effects, const irr::io::path& thresholdFile,
		const irr::io::path& drawFile);
	//! Adds the streaks of source onto target, working in A and B (the streak ends in B).
	void render(irr::video::IVideoDriver* driver, irr::video::ITexture* target, irr::video::ITexture* source,
		irr::video::ITexture* workA, irr::video::ITexture* workB);

	SRyLightStreakSettings& getSettings() { return Settings; }

private:
	SRyLightStreakSettings Settings;
	CRyPostEffect* Compose = nullptr;
	CRyPostEffect Threshold;
	CRyPostEffect Draw;
};

#endif
