// The byte form of the monitor link's header and payloads, against bytes worked out by hand:
// 171252 = 0x00029CF4, -203 = 0xFFFFFF35, 1.5f = 0x3FC00000, -2.0f = 0xC0000000.
#include "casefile/monitorlink.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(MonitorLink, HeaderWordsAreLittleEndian) {
  cf::MonitorHeader h;
  h.setWord(0, cf::kMonitorTag);
  h.setWord(2, -203);
  h.setWord(29, 1);
  EXPECT_EQ(Bytes(h.bytes.begin(), h.bytes.begin() + 12),
            (Bytes{0xF4, 0x9C, 0x02, 0x00, 0, 0, 0, 0, 0x35, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(h.bytes[116], 1);
  EXPECT_EQ(h.word(0), 171252);
  EXPECT_EQ(h.word(2), -203);
  // The inline area is bytes 20..119.
  h.inlineArea()[0] = 7;
  EXPECT_EQ(h.bytes[20], 7);
  EXPECT_EQ(h.inlineArea().size(), 100u);
}

TEST(MonitorLink, PayloadBytes) {
  const float reals[] = {1.5f, -2.0f};
  const std::int32_t ints[] = {-203, 171252};
  const Bytes r = cf::monitorPayload(reals);
  const Bytes i = cf::monitorPayload(ints);
  EXPECT_EQ(r, (Bytes{0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0}));
  EXPECT_EQ(i, (Bytes{0x35, 0xFF, 0xFF, 0xFF, 0xF4, 0x9C, 0x02, 0x00}));
  EXPECT_EQ(cf::monitorReals(r), (std::vector<float>{1.5f, -2.0f}));
  EXPECT_EQ(cf::monitorInts(i), (std::vector<std::int32_t>{-203, 171252}));
  // A trailing part shorter than a value is not read.
  const Bytes odd = {0x35, 0xFF, 0xFF, 0xFF, 1, 2};
  EXPECT_EQ(cf::monitorInts(odd), (std::vector<std::int32_t>{-203}));
}

}  // namespace
