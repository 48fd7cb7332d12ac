// Pictures of the simulated machine for a person to look at: the screen as the
// user sees it, and what the board's palettes do to a desktop and a video
// picture.
#pragma once

#include <string>
#include <vector>

namespace sim::pictures {

// Writes PNG files into folder, each name starting with stem: the screen, the
// desktop and video test pictures before and after the correction as the
// board routes them now, and the curves of both palettes. Returns the paths
// written; empty when the folder cannot be written.
std::vector<std::string> WritePictures(const std::string& folder, const std::string& stem);

} // namespace sim::pictures
