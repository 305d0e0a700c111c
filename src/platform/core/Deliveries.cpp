/*
 * Keeps the process-wide list of deliveries behind one mutex and turns a delivery into a one-line
 * report. Recording, clearing and setting the last voucher count take the lock; Deliveries hands
 * out a reference to the list itself.
 */
#include "platform/core/Deliveries.h"

#include <mutex>

namespace nv {

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::vector<TDelivery>& List() {
  static std::vector<TDelivery> list;
  return list;
}

// Count(1, "page") is "1 page"; any other number adds an s, as in "0 pages".
std::string Count(int n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

void RecordDelivery(TDelivery delivery) {
  std::lock_guard<std::mutex> guard(Lock());
  List().push_back(std::move(delivery));
}

const std::vector<TDelivery>& Deliveries() {
  return List();
}

void ClearDeliveries() {
  std::lock_guard<std::mutex> guard(Lock());
  List().clear();
}

void SetLastDeliveryVouchers(int vouchers) {
  std::lock_guard<std::mutex> guard(Lock());
  // With nothing recorded yet there is no delivery to update, and the count is dropped.
  if (!List().empty()) List().back().Vouchers = vouchers;
}

std::string DeliveryText(const TDelivery& d) {
  if (d.Kind == TDelivery::Mailed || d.Kind == TDelivery::Faxed)
    return (d.Kind == TDelivery::Mailed ? "mailed " : "faxed ") + Count(d.Pages, "page") + " to " +
           d.Target;
  if (d.Kind == TDelivery::Written) {
    std::string text = "wrote " + d.Target;
    if (d.Pages > 1) text += " (" + Count(d.Pages, "page") + ")";
    return text;
  }
  // Any kind other than mailed, faxed or written is reported as a print job.
  std::string what = d.Vouchers > 0
                         ? Count(d.Vouchers, "voucher") + " (" + Count(d.Pages, "page") + ")"
                         : Count(d.Pages, "page");
  std::string text = "printed " + what + " on " + d.Target;
  if (!d.File.empty()) text += ": " + d.File;
  return text;
}

}  // namespace nv
