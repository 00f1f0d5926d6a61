#pragma once
// The carrier of a flying level-points copy belongs with the small screen components.
#include "ui/ScorePointsToAdd.h"
