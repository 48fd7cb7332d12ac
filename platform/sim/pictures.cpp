// Placeholder until the board renderer lands: writes no picture.
#include "platform/sim/pictures.h"

namespace sim::pictures {

std::vector<std::string> WritePictures(const std::string&, const std::string&) {
    return {};
}

} // namespace sim::pictures
