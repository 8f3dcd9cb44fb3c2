// The boards built from the proven runs: full runs (each player's best,
// fastest first), each segment's fastest proven times (a segment's time is the
// next split minus its own, from any verified game at full pace that is not a
// practice game, finished or not; the hundred fastest players of each), and
// the sum of the best segments.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "board/Store.h"

namespace Ranking {

nlohmann::ordered_json build(const std::vector<Store::Run>& proven);

} // namespace Ranking
