#pragma once
// One DV frame in memory with an identifier, a time stamp and a model frame
// number.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "videofile/older_formats.h"

class CVideobuff {
 public:
  CVideobuff() : m_Buffer(kv::older::kDvFrame625, 0) {}

  void FillData(const uint8_t* inbuff_addr) {
    std::memcpy(m_Buffer.data(), inbuff_addr, m_Buffer.size());
  }
  void GetData(uint8_t* outbuff_addr) const {
    std::memcpy(outbuff_addr, m_Buffer.data(), m_Buffer.size());
  }
  void FillBuffer() { std::fill(m_Buffer.begin(), m_Buffer.end(), uint8_t(23)); }
  // A DV frame begins with the header DIF block's identifier.
  bool Buffer_valid() const { return m_Buffer.front() == 31; }
  uint8_t* GetVideoAdress() { return m_Buffer.data(); }
  void ID(int16_t id) { m_ID = id; }
  int16_t ID() const { return m_ID; }
  void PutTimestamp(int32_t t) { m_Timestamp = t; }
  int32_t Get_Timestamp() const { return m_Timestamp; }
  void model_Frame(int32_t n) { m_Model_Frame = n; }
  int32_t Get_model_frame() const { return m_Model_Frame; }

 private:
  std::vector<uint8_t> m_Buffer;
  int16_t m_ID = 0;
  int32_t m_Timestamp = 0;
  int32_t m_Model_Frame = 0;
};
