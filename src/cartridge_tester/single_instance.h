#pragma once
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace krt {

// One copy per user: the first listens under a name made from the window
// title; a later one asks it to come to the front and ends.
class SingleInstance {
 public:
  explicit SingleInstance(const std::string& title);
  ~SingleInstance();

  // True for the first copy, which then listens and calls raise on every
  // later start; false after a running copy was asked to come forward.
  bool Claim(std::function<void()> raise);
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> raise_;
};

}  // namespace krt
