#pragma once
// The listing order of activities: by id, descending, comparing the ids' NFC forms by Unicode scalar
// value (for ASCII ids, plain byte order).

#include <cstddef>
#include <string>
#include <vector>

namespace tarn {

// The positions of `ids` in listing order. Each id is normalised once.
std::vector<std::size_t> descendingIdOrder(const std::vector<std::string>& ids);

}  // namespace tarn
