#pragma once
// Everything in engine/math, for code that uses a bit of all of it.
#include "engine/math/AnimationCurve.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Mathf.h"
#include "engine/math/Matrix.h"
#include "engine/math/PerlinNoise.h"
#include "engine/math/Quat.h"
#include "engine/math/Random.h"
