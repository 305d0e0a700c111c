// The list of what a run delivered, as the host shell reports it.
#include <gtest/gtest.h>

#include "platform/core/Deliveries.h"

namespace nv {
namespace {

// The fourth field counts pages and the fifth vouchers: with vouchers above 0 a print reads as
// vouchers with the pages in parentheses, with 0 only pages; a count of 1 takes the singular, and
// a written file adds its page count only above 1.
TEST(Deliveries, EachDeliveryReadsAsOneLine) {
  const struct {
    TDelivery delivery;
    const char* text;
  } cases[] = {
      {{TDelivery::Printed, "PDF file", "/tmp/a.pdf", 2, 3},
       "printed 3 vouchers (2 pages) on PDF file: /tmp/a.pdf"},
      {{TDelivery::Printed, "NV-PDF (job 7)", "", 1, 1},
       "printed 1 voucher (1 page) on NV-PDF (job 7)"},
      {{TDelivery::Printed, "PDF file", "/tmp/b.pdf", 4, 0},
       "printed 4 pages on PDF file: /tmp/b.pdf"},
      {{TDelivery::Written, "/tmp/QCPR31_1.bmp", "", 1, 0}, "wrote /tmp/QCPR31_1.bmp"},
      {{TDelivery::Written, "/tmp/all.pdf", "", 3, 0}, "wrote /tmp/all.pdf (3 pages)"},
      {{TDelivery::Mailed, "a@example.com", "", 2, 0}, "mailed 2 pages to a@example.com"},
      {{TDelivery::Faxed, "0571-1234", "", 1, 0}, "faxed 1 page to 0571-1234"},
  };
  for (const auto& c : cases) EXPECT_EQ(DeliveryText(c.delivery), c.text);
}

// The delivery list is shared state, so it is cleared first and last to keep other tests' entries
// out.
TEST(Deliveries, TheLastDeliveryLearnsItsVouchers) {
  ClearDeliveries();
  RecordDelivery({TDelivery::Printed, "PDF file", "/tmp/a.pdf", 2, 0});
  SetLastDeliveryVouchers(3);
  ASSERT_EQ(Deliveries().size(), 1u);
  EXPECT_EQ(Deliveries()[0].Vouchers, 3);
  ClearDeliveries();
  EXPECT_TRUE(Deliveries().empty());
}

}  // namespace
}  // namespace nv
