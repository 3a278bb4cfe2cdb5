// The capture object's RAM frame buffer: a ring of the last MaxFrames frames,
// or every frame of a capture segment (Post_linear), within a memory budget.
#include "capture/cls_capture_hdmi.h"
#include "core/trace.h"
#include "imaging/dib_section.h"

void cls_Capture_HDMI::Post_linear(bool v) {
  mTrace::Trace_Items(
      {QStringLiteral("Post_linear ") + (v ? QStringLiteral("True") : QStringLiteral("False"))});
  // When true, Store_HDMI_Buffer adds an item for every frame instead of reusing ring slots past
  // MaxFrames.
  m_Post_linear = v;
}

void cls_Capture_HDMI::MaxFrames(int32_t n) {
  mTrace::Trace_Items({QStringLiteral("*cls_Capture MaxFrames, index = "), 0,
                       QStringLiteral(" ID_string = "), m_ID_string,
                       QStringLiteral(" Maxframes = "), n});
  // The counters restart, so the next frames fill slots from the first again; items already in
  // m_Buffers stay.
  m_Highest_Object = 0;
  m_MaxFrames = n;
  m_Buffer_Filled = false;
  m_Store_Index = 0;
}

void cls_Capture_HDMI::Clear_Buffers() {
  m_Store_Index = 0;
  m_Buffer_Filled = false;
  // This lets the budget message be reported once more after the buffer is emptied.
  m_Budget_Reported = false;
  if (m_Buffers.Count() > 0) mTrace::Trace_Items({QStringLiteral("*Clear_Linear_Buffer")});
  m_Buffers.Clear();
}

cls_Capture_HDMI::StoreResult cls_Capture_HDMI::Store_HDMI_Buffer() {
  if (m_Stamps.events == 0) {
    mTrace::Trace_Items({QStringLiteral("m_HDMI_events = 0")});
    return StoreResult::kNoFrame;
  }
  if (!m_In_Frame) {
    // Only during HDMIreceived are the frame's stamps and pictures its own.
    mTrace::Trace_Items({QStringLiteral("Store_HDMI_Buffer outside a frame")});
    return StoreResult::kNoFrame;
  }
  // Every item of the buffer holds the same kind of picture, first match wins.
  const uint8_t* source = nullptr;
  int32_t length = 0;
  bool jpeg = false;
  // The turned picture comes first, then the JPEG, then the crop, so every item of one setup holds
  // the same kind of picture.
  if (m_Capture_Rotate_RGB) {
    const cDIBSection& turned = Rotated_Picture();
    source = turned.DIBSectionBitsPtr();
    length = turned.SizeImage();
  } else if (m_Direct_Compress) {
    source = m_Last_JPG_addr;
    length = Last_JPG_Compressed_Size();
    jpeg = true;
  } else {
    const cDIBSection& crop = Crop_Picture();
    source = crop.DIBSectionBitsPtr();
    length = crop.SizeImage();
  }
  if (!source || length <= 0) return StoreResult::kNoPicture;

  // The message goes out only once until Clear_Buffers, but every frame refused for the budget
  // still returns kOverBudget.
  auto over_budget = [this] {
    if (!m_Budget_Reported) {
      m_Budget_Reported = true;
      Report_Later(QStringLiteral("The RAM frame buffer has reached its limit of %1 MB; the "
                                  "frames that follow are written straight to the heat file.")
                       .arg(m_Buffers.Budget() >> 20));
    }
    return StoreResult::kOverBudget;
  };
  // This is checked before the counters advance, so a refused frame leaves them as they were.
  if (m_Buffers.Full()) return over_budget();

  ++m_Store_Index;
  ++m_Highest_Object;
  CVideobuff_RGB* item = nullptr;
  StoreResult result = StoreResult::kKept;
  if (m_Highest_Object <= m_MaxFrames || m_Post_linear) {
    item = m_Buffers.Add(length);
  } else {
    // With MaxFrames 3, objects 1 to 3 append items 1 to 3; on the fourth, the store index becomes
    // 4, wraps to 1, and item 1 is resized and overwritten.
    if (m_Store_Index > m_MaxFrames) {
      m_Buffer_Filled = true;
      m_Store_Index = 1;
    }
    result = StoreResult::kRefilled;
    if (m_Store_Index > m_Buffers.Count()) {
      // The buffer was emptied under the ring: start it again.
      item = m_Buffers.Add(length);
      result = StoreResult::kKept;
    } else if (m_Buffers.Resize(m_Store_Index, length)) {
      item = m_Buffers.At(m_Store_Index);
    }
  }
  // Both counters are undone so the next frame aims at the same slot.
  if (!item) {
    --m_Store_Index;
    --m_Highest_Object;
    return over_budget();
  }
  item->FillData_RGB(source, jpeg);
  item->PutTimestamp(last_Capture_mill(), m_Stamps.local, m_Stamps.delta);
  if (result == StoreResult::kRefilled)
    mTrace::Trace_Items({QStringLiteral("*Store_HDMI_Buffer end")});
  return result;
}
