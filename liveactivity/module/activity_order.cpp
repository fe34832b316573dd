#include "liveactivity/module/activity_order.hpp"

#include <algorithm>
#include <numeric>

#include "platform/foundation/core/unicode.hpp"

namespace tarn {

std::vector<std::size_t> descendingIdOrder(const std::vector<std::string>& ids) {
    std::vector<std::string> keys;
    keys.reserve(ids.size());
    for (const std::string& id : ids) {
        keys.push_back(foundation::nfc(id));
    }
    std::vector<std::size_t> order(ids.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // UTF-8 byte order is scalar order, and std::string compares bytes as unsigned.
    std::sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] > keys[b]; });
    return order;
}

}  // namespace tarn
