#pragma once
// An observable mirror of a folder; `name`, `isLocked` and `backgroundColor` are published.
// Nothing builds one yet.

#include <string>

#include "platform/foundation/Observable.hpp"
#include "platform/foundation/Uuid.hpp"

namespace tallowmark {

class FolderItem_Class : public foundation::Observable {
  public:
    foundation::Uuid id = foundation::Uuid::make();
    std::string imageName;  // name of the folder picture
    std::string backgroundImage;
    std::string type;
    std::string updateDate;

    const std::string& name() const { return name_; }
    void setName(std::string name) {
        publishWillChange();
        name_ = std::move(name);
    }
    bool isLocked() const { return isLocked_; }
    void setIsLocked(bool isLocked) {
        publishWillChange();
        isLocked_ = isLocked;
    }
    // Colour text such as "#5856D6".
    const std::string& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::string color) {
        publishWillChange();
        backgroundColor_ = std::move(color);
    }

  private:
    std::string name_;
    bool isLocked_ = false;
    std::string backgroundColor_;
};

}  // namespace tallowmark
