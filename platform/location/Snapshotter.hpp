#pragma once
// The map picture of a place: tiles fetched in parallel, then stitched, cropped, the pin and the
// attribution drawn and the picture encoded as JPEG on a worker thread. The answer arrives on the
// main thread. A failed tile, an unreadable tile or a picture that cannot be encoded is reported
// as a failure; there is never a picture with holes or a success without bytes.

#include <QImage>
#include <functional>
#include <string>

#include "platform/location/Coordinate.hpp"

namespace location {

struct SnapshotOptions {
    Coordinate centre;
    double spanDegrees = 0.01;  // of latitude and of longitude, all shown
    double sidePoints = 400;    // the picture is square
    double pixelRatio = 1;      // the screen's scale
};

struct Snapshot {
    QImage image;      // sidePoints × sidePoints points at pixelRatio
    std::string jpeg;  // the picture encoded at the best quality
    std::string error;
    double pinX = 0;  // picture pixel of the centre coordinate
    double pinY = 0;

    bool ok() const { return error.empty() && !image.isNull() && !jpeg.empty(); }
};

class Snapshotter {
  public:
    // The whole picture, all its tiles and their drawing, is given up after this long on the main
    // queue's clock: the user is waiting for the memo.
    static constexpr double kPictureDeadline = 30;

    // Main thread only.
    static void start(const SnapshotOptions& options, std::function<void(Snapshot)> done);
};

}  // namespace location
