#pragma once
// What the capture station asks of the windows beside it, answered by the
// composition root. A station without neighbours runs alone: no selection was
// cancelled, no rate limit is asked for, no replay window is shown.
namespace kv {

class Capture_Neighbours {
 public:
  virtual ~Capture_Neighbours() = default;
  // The source selection was cancelled last.
  virtual bool Source_Selection_Cancelled() = 0;
  // The source selection is open.
  virtual bool Source_Selection_Shown() = 0;
  // "Limit capture to 25 fps" of the source selection.
  virtual bool Limit_25_Fps() = 0;
  // The replay window is shown: then frames are not recorded.
  virtual bool Replay_Visible() = 0;
};

}  // namespace kv
