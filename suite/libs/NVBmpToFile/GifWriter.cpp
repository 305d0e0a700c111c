// GIF files of the picture writer: a palette made for the page, then giflib's encoder.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "PictureWriters.h"

namespace nv::bmptofile {

namespace {
constexpr std::size_t kMaxColors = 256;
constexpr std::size_t kBuckets = 1 << 16;

// Colours are gathered in 5-6-5 buckets (every colour of a 16-bit page is a bucket of its
// own); each bucket keeps its exact mean.
unsigned BucketOf(const std::uint8_t* rgb) {
  // Example: red 255, green 128, blue 8 gives 31 << 11 | 32 << 5 | 1 = 64513.
  return (unsigned(rgb[0] >> 3) << 11) | (unsigned(rgb[1] >> 2) << 5) | unsigned(rgb[2] >> 3);
}

struct TBucket {
  std::uint64_t count = 0;
  std::array<std::uint64_t, 3> sum{};
  std::uint32_t first = 0;  // the first colour seen, 0x00RRGGBB
  bool mixed = false;       // holds more than one colour
};

// One occupied bucket as the median cut sees it: its index, its pixel count and its mean colour.
struct TEntry {
  unsigned bucket;
  std::uint64_t count;
  std::array<double, 3> mean;
};

std::uint32_t Pack(const std::uint8_t* rgb) {
  return (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | rgb[2];
}

std::uint32_t Pack(const std::array<double, 3>& c) {
  auto channel = [](double v) { return std::uint32_t(std::clamp(v + 0.5, 0.0, 255.0)); };
  return (channel(c[0]) << 16) | (channel(c[1]) << 8) | channel(c[2]);
}

std::vector<TBucket> Histogram(const TRgbPicture& picture) {
  std::vector<TBucket> buckets(kBuckets);
  const std::uint8_t* p = picture.Rgb.data();
  for (std::size_t i = 0, n = std::size_t(picture.Width) * picture.Height; i < n; ++i, p += 3) {
    TBucket& b = buckets[BucketOf(p)];
    std::uint32_t color = Pack(p);
    // The first pixel fixes the bucket's reference colour. Any later, different colour marks the
    // bucket mixed, which rules out the exact palette.
    if (b.count == 0) b.first = color;
    b.mixed = b.mixed || color != b.first;
    ++b.count;
    for (int c = 0; c < 3; ++c) b.sum[c] += p[c];
  }
  return buckets;
}

// A run of entries that one palette colour stands for.
struct TBox {
  std::size_t begin, end;
  std::uint64_t count = 0;
  double error = 0;  // count-weighted squared distance from the box's mean
  int axis = 0;      // the channel that varies most

  std::array<double, 3> Mean(const std::vector<TEntry>& entries) const {
    std::array<double, 3> sum{};
    for (std::size_t i = begin; i < end; ++i)
      for (int c = 0; c < 3; ++c) sum[c] += entries[i].mean[c] * double(entries[i].count);
    for (double& v : sum) v /= double(count);
    return sum;
  }
};

TBox MakeBox(const std::vector<TEntry>& entries, std::size_t begin, std::size_t end) {
  TBox box{begin, end};
  std::array<double, 3> sum{}, squares{};
  for (std::size_t i = begin; i < end; ++i) {
    const TEntry& e = entries[i];
    box.count += e.count;
    for (int c = 0; c < 3; ++c) {
      sum[c] += e.mean[c] * double(e.count);
      squares[c] += e.mean[c] * e.mean[c] * double(e.count);
    }
  }
  double widest = -1;
  for (int c = 0; c < 3; ++c) {
    // Sum of squares minus squared sum over count is the channel's spread. The three spreads add
    // up to the error, and the largest picks the axis. Example: one pixel at 0 and one at 10 give
    // 100 - 100 / 2 = 50.
    double spread = squares[c] - sum[c] * sum[c] / double(box.count);
    box.error += spread;
    if (spread > widest) widest = spread, box.axis = c;
  }
  return box;
}

// Splits the box at the weighted median of its widest channel; false when it is one entry.
bool Split(std::vector<TEntry>& entries, const TBox& box, TBox& low, TBox& high) {
  if (box.end - box.begin < 2) return false;
  int axis = box.axis;
  std::sort(entries.begin() + std::ptrdiff_t(box.begin), entries.begin() + std::ptrdiff_t(box.end),
            [axis](const TEntry& a, const TEntry& b) { return a.mean[axis] < b.mean[axis]; });
  std::uint64_t half = box.count / 2, seen = 0;
  // The cut lands right after the entry that brings the running count to half, but never past end
  // - 1, so both halves keep an entry. Example: counts 1, 1, 8 with half 5 cut at 2, leaving {1,
  // 1} and {8}.
  std::size_t cut = box.begin + 1;
  for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
    seen += entries[i].count;
    cut = i + 1;
    if (seen >= half) break;
  }
  low = MakeBox(entries, box.begin, cut);
  high = MakeBox(entries, cut, box.end);
  return true;
}

// The colour a box stands for: the colour most of its pixels have, when one does (white
// paper and black ink stay exact), else its mean.
std::uint32_t BoxColor(const std::vector<TEntry>& entries, const TBox& box) {
  const TEntry* top = &entries[box.begin];
  for (std::size_t i = box.begin; i < box.end; ++i)
    if (entries[i].count > top->count) top = &entries[i];
  // With counts 70 and 30 the top entry holds at least half, so its own mean is used. With 40, 30
  // and 30 the box mean is used.
  return 2 * top->count >= box.count ? Pack(top->mean) : Pack(box.Mean(entries));
}

std::vector<std::uint32_t> MedianCut(std::vector<TEntry> entries) {
  std::vector<TBox> boxes{MakeBox(entries, 0, entries.size())};
  // Each round splits the box with the largest error. One-entry boxes score -1, so one is picked
  // only when every box is a single entry; Split then refuses and the loop ends.
  while (boxes.size() < kMaxColors) {
    auto worst = std::max_element(boxes.begin(), boxes.end(), [](const TBox& a, const TBox& b) {
      return (a.end - a.begin < 2 ? -1 : a.error) < (b.end - b.begin < 2 ? -1 : b.error);
    });
    TBox low, high;
    if (!Split(entries, *worst, low, high)) break;
    *worst = low;
    boxes.push_back(high);
  }
  std::vector<std::uint32_t> colors;
  for (const TBox& box : boxes) colors.push_back(BoxColor(entries, box));
  return colors;
}

// A linear search for the smallest squared RGB distance; ties keep the lower index. The result
// fits a byte because MedianCut stops at 256 colours.
std::uint8_t Nearest(const std::vector<std::uint32_t>& colors, const std::array<double, 3>& c) {
  std::size_t best = 0;
  double bestDistance = 1e30;
  for (std::size_t i = 0; i < colors.size(); ++i) {
    double d = 0;
    for (int k = 0; k < 3; ++k) {
      double delta = double((colors[i] >> (16 - 8 * k)) & 0xFF) - c[k];
      d += delta * delta;
    }
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return static_cast<std::uint8_t>(best);
}
}  // namespace

TPalette BuildPalette(const TRgbPicture& picture) {
  std::vector<TBucket> buckets = Histogram(picture);
  std::vector<TEntry> entries;
  bool exact = true;
  for (unsigned i = 0; i < kBuckets; ++i) {
    const TBucket& b = buckets[i];
    if (b.count == 0) continue;
    exact = exact && !b.mixed;
    std::array<double, 3> mean;
    for (int c = 0; c < 3; ++c) mean[c] = double(b.sum[c]) / double(b.count);
    entries.push_back({i, b.count, mean});
  }
  // The exact palette is used only when no bucket is mixed and at most 256 buckets are occupied.
  exact = exact && entries.size() <= kMaxColors;

  TPalette palette;
  std::vector<std::uint8_t> indexOf(kBuckets, 0);
  if (exact) {
    for (const TEntry& e : entries) {
      indexOf[e.bucket] = static_cast<std::uint8_t>(palette.Colors.size());
      // Here a bucket's first colour is its only colour, so the palette keeps the picture's own
      // value rather than a rounded mean.
      palette.Colors.push_back(buckets[e.bucket].first);
    }
  } else {
    palette.Colors = MedianCut(entries);
    // Pixels map through their bucket, so all pixels of a bucket share the entry nearest the
    // bucket's mean.
    for (const TEntry& e : entries) indexOf[e.bucket] = Nearest(palette.Colors, e.mean);
  }
  palette.Indices.resize(std::size_t(picture.Width) * picture.Height);
  const std::uint8_t* p = picture.Rgb.data();
  for (std::uint8_t& index : palette.Indices) {
    index = indexOf[BucketOf(p)];
    p += 3;
  }
  return palette;
}

namespace {
// giflib's output callback: UserData is the string handed to EGifOpen, and returning the full
// length reports every byte as written.
int Append(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<std::string*>(gif->UserData)
      ->append(reinterpret_cast<const char*>(bytes), std::size_t(length));
  return length;
}

// giflib's colour map: a power of two entries, the unused ones black.
ColorMapObject* MakeColorMap(const std::vector<std::uint32_t>& colors) {
  int size = 2;
  while (std::size_t(size) < colors.size()) size *= 2;
  std::vector<GifColorType> entries(std::size_t(size), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < colors.size(); ++i)
    entries[i] = {GifByteType(colors[i] >> 16), GifByteType(colors[i] >> 8),
                  GifByteType(colors[i])};
  return GifMakeMapObject(size, entries.data());
}

[[noreturn]] void Fail(int code) {
  const char* text = GifErrorString(code);
  throw std::runtime_error(std::string("GIF encoder: ") + (text != nullptr ? text : "error"));
}
}  // namespace

std::string EncodeGif(const TRgbPicture& picture) {
  TPalette palette = BuildPalette(picture);
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, Append, &error);
  if (gif == nullptr) Fail(error);
  ColorMapObject* map = MakeColorMap(palette.Colors);
  bool ok = map != nullptr &&
            EGifPutScreenDesc(gif, picture.Width, picture.Height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, picture.Width, picture.Height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < picture.Height; ++y)
    ok = EGifPutLine(gif, palette.Indices.data() + std::size_t(y) * picture.Width, picture.Width) ==
         GIF_OK;
  // The failure code is taken before the map is freed and the file closed. A missing map counts as
  // out of memory.
  int failure = ok ? 0 : (map == nullptr ? E_GIF_ERR_NOT_ENOUGH_MEM : gif->Error);
  GifFreeMapObject(map);
  // Closing always runs to release the handle. Its error is kept only when writing succeeded, so
  // the first failure is the one reported.
  if (EGifCloseFile(gif, &error) != GIF_OK && ok) failure = error;
  if (failure != 0) Fail(failure);
  return bytes;
}

}  // namespace nv::bmptofile
