#pragma once
// A file of the cloud folder opened or saved as a whole. Reading and writing run on the worker;
// the completion runs on the main thread. Saving replaces the file atomically. Make documents with
// std::make_shared: a pending open or save keeps its document alive.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace cloud {

class Document : public std::enable_shared_from_this<Document> {
  public:
    using Completion = std::function<void(bool success)>;

    explicit Document(std::filesystem::path path) : path_(std::move(path)) {}
    virtual ~Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path's extension without its point: the kind of contents.
    std::string typeName() const;

    // Reads the file; on the main thread gives its bytes to load(), then calls done with whether
    // both succeeded.
    void open(Completion done);
    // Takes contents() now, writes them over the file, then calls done on the main thread.
    void save(Completion done);

  protected:
    virtual std::string contents() = 0;
    virtual bool load(std::string bytes) = 0;

  private:
    std::filesystem::path path_;
};

}  // namespace cloud
