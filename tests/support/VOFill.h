#pragma once

#include "model/VO.h"

// Gives every scalar field of a VO (and of its children and list elements,
// two levels down) a value that differs from the default and from the other
// fields, so that a round trip that drops or swaps a field shows.
void FillVO(TVO& vo, int depth = 2);
