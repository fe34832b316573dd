#pragma once
// The series cover of the Live Activity presentation: an image file in the app-group container,
// drawn to fill a fixed rounded frame, with the bundle logo "quorvia_logo" in the same frame
// whenever the file cannot be shown.

#include <string>

#include "platform/ui/view.hpp"

namespace tarn {

class SharedImage {
public:
    static constexpr double defaultCornerRadius = 12;

    SharedImage(std::string imageName, double width, double height, double cornerRadius = defaultCornerRadius);

    // The view takes exactly width × height points, whichever image it shows.
    ui::View body() const;

private:
    std::string imageName_;  // relative to the root of the app-group container

public:
    double width;
    double height;
    double cornerRadius;
};

}  // namespace tarn
