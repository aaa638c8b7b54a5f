// What the FX emitter API sets on a particle emitter: its shape, rates, forces and links.
#ifndef I_RY_FX_EMITTER_H_INCLUDED
#define I_RY_FX_EMITTER_H_INCLUDED

#include <irrTypes.h>
#include <matrix4.h>

namespace irr { namespace scene { class IMesh; } }

//! Nozzle codes: where new particles come from.
enum E_RY_FX_NOZZLE
{
	ERY_FX_NOZZLE_BOX = 0,
	ERY_FX_NOZZLE_SPHERE = 1,
	ERY_FX_NOZZLE_VERTICES = 2,
	ERY_FX_NOZZLE_VERTEX_NORMALS = 3,
	ERY_FX_NOZZLE_SURFACE = 4,
	ERY_FX_NOZZLE_PARENT_PARTICLES = 5,
	ERY_FX_NOZZLE_PARENT_DEATHS = 6
};

//! The emitter lives inside its particle node, which deletes it: callers never delete through
//! this interface.
class IRyFxEmitter
{
public:
	//! Particles per second; for nozzle 6 particles per 30 parent particles that died.
	virtual void setBirthRate(irr::f32 rate) = 0;
	//! Size of the emitting box, or diameters of the emitting ellipsoid, in the emitter's frame.
	virtual void setGeneratorSize(irr::f32 x, irr::f32 y, irr::f32 z) = 0;
	//! Particles that may be emitted until the next reset; 0 = no limit.
	virtual void setParticleLimit(irr::u32 limit) = 0;
	virtual void setWeight(irr::f32 value, irr::f32 range) = 0;
	virtual void setParticleSize(irr::f32 value, irr::f32 range) = 0;
	virtual void setResistance(irr::f32 value, irr::f32 range) = 0;
	//! Life time in seconds and the full width of its random spread.
	virtual void setLifeTime(irr::f32 seconds, irr::f32 range) = 0;
	//! Initial velocity in the emitter's frame.
	virtual void setVelocity(irr::f32 x, irr::f32 y, irr::f32 z) = 0;
	//! Initial speed away from the shape's centre.
	virtual void setExplosion(irr::f32 speed) = 0;
	//! Initial speed in a random direction.
	virtual void setVibration(irr::f32 value, irr::f32 range) = 0;
	//! World-space acceleration.
	virtual void setGravity(irr::f32 x, irr::f32 y, irr::f32 z) = 0;
	virtual void setExtraVector(irr::f32 x, irr::f32 y, irr::f32 z) = 0;
	virtual void setExtraFactor(irr::f32 factor) = 0;
	//! Share of the emitter's (or source particle's) velocity a new particle inherits.
	virtual void setParentMotion(irr::f32 share) = 0;
	virtual void setVelocityJitter(irr::f32 jitter) = 0;
	//! Random velocity change given to every live particle on every step.
	virtual void setRandomVelocity(irr::f32 amount) = 0;
	virtual void setCurlNoisePower(irr::f32 power) = 0;
	//! Scale from world position to curl-noise field coordinates.
	virtual void setCurlNoiseFrequency(irr::f32 frequency) = 0;
	//! The emitter's world matrix.
	virtual void setTransform(const irr::core::matrix4& world) = 0;
	//! Camera position for the back-to-front sort.
	virtual void setCameraPosition(irr::f32 x, irr::f32 y, irr::f32 z) = 0;
	virtual void setSortParticles(bool sort) = 0;
	//! One of E_RY_FX_NOZZLE; any other code emits nothing.
	virtual void setNozzle(irr::s32 nozzle) = 0;
	//! Mesh for nozzles 2 to 4 (a reference is held); restarts the vertex cursor.
	virtual void setSourceMesh(irr::scene::IMesh* mesh) = 0;
	//! Emitter whose particles feed nozzles 5 and 6; null unlinks. Not owned: it must outlive the
	//! link (unlink it before the parent goes).
	virtual void setParentEmitter(IRyFxEmitter* parent) = 0;
	//! Live particles after the last step.
	virtual irr::u32 getParticleCount() = 0;
	//! Empties the emitter and restarts its emitted count.
	virtual void reset() = 0;
	virtual void resetEmittedCount() = 0;

protected:
	~IRyFxEmitter() = default;
};

#endif
