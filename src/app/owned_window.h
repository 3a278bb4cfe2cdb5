#pragma once
// A window of the composition root that unloads itself when closed (the
// settings window, the about box, the source selection): made and connected
// when it is first wanted, and made and connected afresh the next time after
// it unloaded. Whatever is still made goes with the holder.
#include <QPointer>
#include <functional>
#include <utility>

template <class Window>
class Owned_Window {
 public:
  // make: a new window, loaded as its first showing needs; wire: connects its
  // requests (once per window made).
  Owned_Window(std::function<Window*()> make, std::function<void(Window&)> wire)
      : make_(std::move(make)), wire_(std::move(wire)) {}
  ~Owned_Window() { delete window_.data(); }
  Owned_Window(const Owned_Window&) = delete;
  Owned_Window& operator=(const Owned_Window&) = delete;

  Window& Get() {
    if (!window_) {
      window_ = make_();
      wire_(*window_);
    }
    return *window_;
  }
  // The window while it is made, else null.
  Window* Made() const { return window_.data(); }

 private:
  std::function<Window*()> make_;
  std::function<void(Window&)> wire_;
  QPointer<Window> window_;
};
