#pragma once
// A pin of a map: a coordinate (0, 0 when made), a title and a subtitle (none when made), each
// read and written freely.

#include <optional>
#include <string>

#include "platform/location/MapAnnotation.hpp"

namespace tallowmark {

class YYAnnotation : public location::MapAnnotation {
  public:
    location::Coordinate coordinate() const override { return coordinate_; }
    void setCoordinate(location::Coordinate coordinate) { coordinate_ = coordinate; }
    std::optional<std::string> title() const override { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    std::optional<std::string> subtitle() const override { return subtitle_; }
    void setSubtitle(std::optional<std::string> subtitle) { subtitle_ = std::move(subtitle); }

  private:
    location::Coordinate coordinate_{0, 0};
    std::optional<std::string> title_;
    std::optional<std::string> subtitle_;
};

}  // namespace tallowmark
