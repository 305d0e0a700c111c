/*
 * Renders TPage records to raster images and checks the pixels: one composite page against a saved
 * golden PNG, then record placement at two resolutions, text clipping, drawing into part of an
 * existing bitmap, and kept metafile backgrounds against a direct cairo replay. TestPage supplies
 * the shared layout. Ink measures where dark pixels fell. Replayed together with DifferingPixels
 * gives a second, independent rendering for the background test. Boxes are given in layout pixels
 * through LayoutBox; at 96 dpi one layout pixel is one device pixel, and k rescales them at other
 * resolutions.
 */
#include "platform/graphics/PageRaster.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "PageTestUtil.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"

namespace nv {
namespace {

using test::ArialFont;
using test::LayoutBox;
using test::SongFont;

// Dark pixels' bounding box inside a region; Left > Right when there are none.
TPageRect Ink(const TRasterImage& image, TPageRect within) {
  // The box starts inverted, with left at the region's right and right one before its left, so min
  // and max shrink it onto the first dark pixel found. Right and Bottom end up as inclusive
  // coordinates of the last dark pixel, unlike the half-open region.
  TPageRect ink{within.Right, within.Bottom, within.Left - 1, within.Top - 1};
  for (int y = within.Top; y < within.Bottom; ++y) {
    for (int x = within.Left; x < within.Right; ++x) {
      std::uint32_t p = image.Pixel(x, y);
      // A pixel counts as dark when its red, green and blue sum below 480, an average under 160:
      // black (0) counts, but the 0xC0C0C0 fill (sum 576) does not.
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 160) {
        ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x),
               std::max(ink.Bottom, y)};
      }
    }
  }
  return ink;
}

// Mixes every record kind: a metafile background with text and a ruling at row 30, plain, centred
// and right-aligned text, a filled rectangle, a thick-penned ellipse and a 4x1 bitmap. The
// placement test samples these exact boxes.
TPage TestPage() {
  TPage page(MmToTwips(100), MmToTwips(60));
  TEmfWriter emf(100, 40);
  emf.SelectObject(emf.CreateFont({-12, 700, false, false, false, GB2312_CHARSET, "宋体"}));
  emf.SetBkMode(TRANSPARENT);
  emf.TextOutW(2, 2, "清场单别:");
  emf.MoveTo(0, 30);
  emf.LineTo(99, 30);
  page.AddPicture(LayoutBox(0, 0, 100, 40),
                  TPageImage::FromMetafile(TMetafile::FromBytes(emf.Bytes()), "bg"));
  page.AddText(LayoutBox(62, 2, 120, 15), SongFont(9), SysText("QC01 生产工单"));
  page.AddText(LayoutBox(0, 60, 300, 30), SongFont(18), SysText("清场记录单"),
               TPageAlignment::Center);
  page.AddText(LayoutBox(200, 100, 150, 15), ArialFont(9), "Page 1 of 2", TPageAlignment::Right);
  page.AddRectangle(LayoutBox(10, 120, 100, 60), {0x000000, 0, psSolid}, {0xC0C0C0, bsSolid});
  page.AddEllipse(LayoutBox(130, 120, 60, 60), {0x0000FF, 30, psSolid}, {0, bsClear});
  page.AddPicture(LayoutBox(220, 130, 80, 40),
                  TPageImage::FromPixels(4, 1, {0, 0xFFFFFF, 0, 0xFFFFFF}, "bars"));
  return page;
}

TEST(PageRaster, TestPageMatchesItsGoldenPictureWithinTolerance) {
  TPageRasterizer rasterizer;
  TRasterImage image = RenderPage(rasterizer, TestPage(), 96);
  std::string golden =
      std::string(QC_SOURCE_DIR) + "/tests/platform/graphics-pages/data/test_page_96dpi.png";
  // Setting NV_UPDATE_GOLDEN or deleting the file regenerates the reference picture. The test then
  // fails on purpose, so a new picture gets inspected before later runs compare against it.
  if (std::getenv("NV_UPDATE_GOLDEN") || !std::filesystem::exists(golden)) {
    image.SavePng(golden);
    FAIL() << "golden picture written to " << golden << "; look at it and run again";
  }
  cairo_surface_t* expected = cairo_image_surface_create_from_png(golden.c_str());
  ASSERT_EQ(cairo_surface_status(expected), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(expected), image.Width);
  ASSERT_EQ(cairo_image_surface_get_height(expected), image.Height);
  const unsigned char* data = cairo_image_surface_get_data(expected);
  int stride = cairo_image_surface_get_stride(expected);
  int differing = 0;
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) {
      // A pixel differs when any one of its three channels is off by more than 64; the break
      // counts it once, however many channels differ.
      std::uint32_t want = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
      std::uint32_t got = image.Pixel(x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) > 64) {
          ++differing;
          break;
        }
      }
    }
  }
  cairo_surface_destroy(expected);
  // Font rasterisers of other versions move a few edge pixels, no more.
  EXPECT_LE(differing, image.Width * image.Height / 200) << differing << " pixels differ";
}

TEST(PageRaster, RecordsLandWhereTheirTwipsSayAtAnyResolution) {
  TPageRasterizer rasterizer;
  TPage page = TestPage();
  for (double dpi : {96.0, 192.0}) {
    SCOPED_TRACE(dpi);
    // k converts layout pixels to device pixels, e.g. 2 at 192 dpi, so layout 150 becomes 300.
    double k = dpi / 96;
    TRasterImage image = RenderPage(rasterizer, page, dpi);
    // The width follows from twips alone: twips times dpi over 1440 twips per inch, rounded.
    EXPECT_EQ(image.Width, static_cast<int>(std::lround(MmToTwips(100) * dpi / 1440)));
    // the background's ruling at layout pixel 30, one pixel wide
    EXPECT_EQ(image.Pixel(static_cast<int>(50 * k), static_cast<int>(30 * k)), 0u);
    // the filled rectangle's inside
    EXPECT_EQ(image.Pixel(static_cast<int>(60 * k), static_cast<int>(150 * k)), 0xC0C0C0u);
    // the bitmap's first bar, enlarged without blurring
    EXPECT_EQ(image.Pixel(static_cast<int>(230 * k), static_cast<int>(150 * k)), 0u);
    // The 4x1 bitmap stretched over 80 layout pixels from 220 gives 20-pixel bars: 220-239 black
    // and 240-259 white. So 230 and 250 sample the middles of bars, and exact values rule out
    // blending between neighbouring bars.
    EXPECT_EQ(image.Pixel(static_cast<int>(250 * k), static_cast<int>(150 * k)), 0xFFFFFFu);
    // right-aligned text ends at its box's right edge
    TPageRect right = Ink(image, {int(200 * k), int(100 * k), int(360 * k), int(115 * k)});
    EXPECT_NEAR(right.Right, 350 * k, 2 * k);
    // centred text has equal room either side
    TPageRect centre = Ink(image, {0, int(60 * k), int(300 * k), int(90 * k)});
    // Right is inclusive, so the room on the right is 300k-1-Right; equal margins make Left match
    // that value within 2k.
    EXPECT_NEAR(centre.Left, 300 * k - 1 - centre.Right, 2 * k);
  }
}

TEST(PageRaster, TextClippedToItsBoxPaintsNothingOutside) {
  TPage page(MmToTwips(80), MmToTwips(20));
  page.AddText(LayoutBox(10, 10, 40, 15), SongFont(9), SysText("阿莫西林胶囊 0.25g"),
               TPageAlignment::Left, true);
  TPageRasterizer rasterizer;
  TRasterImage image = RenderPage(rasterizer, page, 96);
  TPageRect ink = Ink(image, {0, 0, image.Width, image.Height});
  EXPECT_GE(ink.Left, 10);
  EXPECT_LT(ink.Right, 50);
}

TEST(PageRaster, DrawsIntoARectangleOfABitmapAndLeavesTheRest) {
  TBitmap bitmap(300, 200, pf24bit);
  bitmap.Canvas().Brush().SetColor(clRed);
  bitmap.Canvas().FillRect(Rect(0, 0, 300, 200));
  // 1440 twips square is one inch. Drawn into the 100x100 pixel rectangle from y 50, the line at
  // 720 twips lands half-way, at y 100.
  TPage page(1440, 1440);
  page.AddLine(0, 720, 1440, 720, {clBlack, 0, psSolid});
  TPageRasterizer rasterizer;
  DrawPage(rasterizer, page, bitmap, Rect(100, 50, 200, 150));
  EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
  // Pixels 99 and 200 lie just outside the target rectangle, whose right edge 200 is exclusive, so
  // they must keep the red fill.
  EXPECT_EQ(bitmap.Pixel(99, 60), clRed);
  EXPECT_EQ(bitmap.Pixel(200, 60), clRed);
  EXPECT_EQ(bitmap.Pixel(150, 60), clWhite);   // the paper
  EXPECT_EQ(bitmap.Pixel(150, 100), clBlack);  // the line half-way down the sheet
}

// Builds a metafile background from a caption and a ruling row, named after its caption, so two
// backgrounds placed in the same box draw different pixels.
std::shared_ptr<const TPageImage> Background(const char* caption, int ruling) {
  TEmfWriter emf(100, 40);
  emf.SelectObject(emf.CreateFont({-12, 400, false, false, false, GB2312_CHARSET, "宋体"}));
  emf.SetBkMode(TRANSPARENT);
  emf.TextOutW(2, 2, caption);
  emf.SelectObject(emf.CreatePen(PS_SOLID, 0, 0xA0A0A0));
  emf.MoveTo(0, ruling);
  emf.LineTo(99, ruling);
  return TPageImage::FromMetafile(TMetafile::FromBytes(emf.Bytes()), caption);
}

// The page's pictures replayed straight from their metafiles, as a page without kept copies.
TRasterImage Replayed(const TPage& page, double dpi) {
  TRasterImage image;
  image.Width = static_cast<int>(std::lround(page.Width() * dpi / kTwipsPerInch));
  image.Height = static_cast<int>(std::lround(page.Height() * dpi / kTwipsPerInch));
  // Four bytes a pixel is what CAIRO_FORMAT_RGB24 uses, and a multiple of four always meets
  // cairo's stride alignment. The 0xFF bytes start the image white, like paper.
  image.Stride = image.Width * 4;
  image.Bits.assign(static_cast<std::size_t>(image.Stride) * image.Height, 0xFF);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      image.Bits.data(), CAIRO_FORMAT_RGB24, image.Width, image.Height, image.Stride);
  cairo_t* cr = cairo_create(surface);
  // Scales twips to device pixels on each axis, so record bounds can be passed to Play in twips.
  cairo_scale(cr, double(image.Width) / page.Width(), double(image.Height) / page.Height());
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  TTextPainter painter;
  for (const TPageRecord& record : page.Records()) {
    // std::get throws std::bad_variant_access for any record that is not a picture, so this
    // reference only serves pages made of pictures.
    const auto& p = std::get<TPagePicture>(record);
    p.Image->Metafile()->Play(cr, painter, p.Bounds.Left, p.Bounds.Top, p.Bounds.Width(),
                              p.Bounds.Height());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return image;
}

int DifferingPixels(const TRasterImage& a, const TRasterImage& b) {
  int differing = 0;
  for (int y = 0; y < a.Height; ++y) {
    for (int x = 0; x < a.Width; ++x) {
      std::uint32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        // A tolerance of 2 per channel allows only rounding noise. Only a's width and height are
        // walked, so b must be at least that large.
        if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 2) {
          ++differing;
          break;
        }
      }
    }
  }
  return differing;
}

// A background is drawn once per scale and kept; every page that places it, at whole or
// fractional pixels, shows what replaying it there shows, and another picture in the same
// box is not mistaken for it.
TEST(PageRaster, KeptBackgroundShowsWhatReplayingItShows) {
  TPageRasterizer rasterizer;
  auto first = Background("清场单别:", 30);
  auto second = Background("批号说明:", 20);
  for (double dpi : {96.0, 150.0}) {
    // first comes back after second has filled the same two boxes at the same dpi. A kept drawing
    // looked up by box or scale alone would then show second's caption.
    for (const auto& image : {first, second, first}) {
      SCOPED_TRACE(dpi);
      SCOPED_TRACE(image->Name());
      TPage page(MmToTwips(100), MmToTwips(100));
      page.AddPicture(LayoutBox(0, 0, 100, 40), image);
      TPageRect lower = LayoutBox(5, 45, 100, 40);
      // 7 twips is just under half of the 15 twips a pixel spans at 96 dpi, so this copy sits at a
      // fractional pixel offset.
      lower = {lower.Left + 7, lower.Top + 7, lower.Right + 7, lower.Bottom + 7};  // half a pixel
      page.AddPicture(lower, image);
      TRasterImage drawn = RenderPage(rasterizer, page, dpi);
      TRasterImage replayed = Replayed(page, dpi);
      EXPECT_EQ(DifferingPixels(drawn, replayed), 0);
    }
  }
}

}  // namespace
}  // namespace nv
