#pragma once
// Stands in for the desktop's browser and any other opener while it lives: every address of the
// given schemes that the program asks the desktop to open is kept in `opened` instead (the
// desktop's opener program is not run meanwhile).

#include <QObject>
#include <QUrl>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

class BrowserCatcher : public QObject {
    Q_OBJECT
  public:
    explicit BrowserCatcher(std::initializer_list<const char*> schemes = {"https", "http"});
    ~BrowserCatcher() override;

    std::vector<std::string> opened;

  public slots:
    void open(const QUrl& url);

  private:
    std::vector<QString> schemes_;
};

}  // namespace testsupport
