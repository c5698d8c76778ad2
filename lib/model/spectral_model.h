#pragma once
// The spectral model: source, path, distance, site and spectrum routines.
#include "model/distance.h"
#include "model/model_math.h"
#include "model/path.h"
#include "model/site.h"
#include "model/source.h"
#include "model/spectrum.h"
