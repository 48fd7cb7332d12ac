// Pictures of the simulated machine for a person to look at: the screen as the
// user sees it, and what the board's palettes do to a desktop and a video
// picture.
#pragma once

#include <string>
#include <vector>

#include "platform/adapter_model/renderer.h"

namespace sim::pictures {

// Where BeforeAfter puts its two panels, and where Curves puts its two plots
// (the 256-entry palette's on the left); output 0 is a plot's bottom row.
constexpr int kPanelWidth = 320;
constexpr int kPanelHeight = 240;
constexpr int kPanelTop = 32;
constexpr int kBeforeLeft = 8;
constexpr int kAfterLeft = 2 * kBeforeLeft + kPanelWidth;
constexpr int kPlotSize = 256;
constexpr int kPlotTop = 34;
constexpr int kPlot256Left = 30;
constexpr int kPlot32Left = kPlot256Left + kPlotSize + 2 * kPlot256Left;

// The test picture of a layer before (uncorrected, through the plain ramp of
// the palette it is routed to) and after (as the board shows it now), side by
// side under a caption naming the layer's source field of register 0xE0, the
// components' width and the palette it goes through.
adapter_model::Image BeforeAfter(const adapter_model::Board& board, adapter_model::Layer layer);

// The curves of both palettes, input 0..255 across, output up; the three
// channels add their colours, so where they agree the curve is white.
adapter_model::Image Curves(const adapter_model::Board& board);

// The whole screen as the monitor shows it now: what the window manager
// painted, with what is open above the windows (the popup menu, message
// boxes, the tray icon's tooltip), all through the board's palettes as
// register 0xE0 routes them (the machine shows no video window, so the video
// layer's route shows only in the video test picture).
adapter_model::Image MonitorPicture(const adapter_model::Board& board);

// One file of a picture line.
struct File {
    enum class Status {
        Written,   // path holds the picture now
        Unchanged, // an earlier picture of this run holds the same pixels: path names it
        Failed,    // nothing was written; error says why
    };
    std::string what; // "screen", "dialog", "desktop", "video" or "curves"
    std::string path;
    Status status = Status::Written;
    std::string error;
};

struct Result {
    std::string folderError; // the folder could not be made: no file was tried
    std::vector<File> files;
    bool Failed() const;
};

// Writes the pictures of the machine as it is now into folder (made when
// missing), each name starting with stem: the screen as the monitor shows it
// (stem-screen.png), the open dialog cut out of it (stem-dialog.png, when a
// dialog is shown), the desktop and video test pictures before and after the
// correction as the board routes them now (stem-desktop.png, stem-video.png),
// and the curves of both palettes (stem-curves.png).
//
// A picture is written once per run: one whose pixels an earlier picture of
// this process already wrote is not written again but named as Unchanged. A
// file is written whole or not at all (png::WriteWhole). A file of this
// stem's names that the line does not write now is removed, so that the
// folder never shows an older run's picture under this run's stem.
Result WritePictures(const std::string& folder, const std::string& stem);

} // namespace sim::pictures
