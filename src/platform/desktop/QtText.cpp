#include "platform/desktop/QtText.h"

#include <QStringList>

#include "platform/core/CodePage.h"
#include "platform/ui/FormPicture.h"

namespace nv::desktop {

QString UiText(const std::string& ansi, int codePage) {
  try {
    return QString::fromStdString(AnsiToUtf8(ansi, codePage));
  } catch (const std::exception&) {
    return QStringLiteral("?");
  }
}

std::string SystemText(const QString& text) {
  try {
    return Utf8ToAnsi(text.toStdString());
  } catch (const std::exception&) {
  }
  // one character at a time, so a character the code page lacks costs only itself
  std::string ansi;
  for (char32_t c : text.toUcs4()) {
    try {
      ansi += Utf8ToAnsi(QString::fromUcs4(&c, 1).toStdString());
    } catch (const std::exception&) {
      ansi += '?';
    }
  }
  return ansi;
}

QString WithoutAccel(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

QString Caption(const std::string& ansi, const TFont& font) {
  return UiText(ansi, FontCodePage(font));
}

QFont QtFont(const TFont& font) {
  QFont q;
  QStringList families;
  for (const QString& family :
       QString::fromStdString(PictureFontFamilies(font.Name(), FontCodePage(font))).split(u','))
    families << family.trimmed();
  q.setFamilies(families);
  // the picture's rule: a negative height is pixels, a size is points at 96 dots an inch
  q.setPixelSize(font.Height() < 0 ? -font.Height() : std::max(1, font.Height() * 96 / 72));
  q.setBold(font.Style().Contains(fsBold));
  q.setItalic(font.Style().Contains(fsItalic));
  q.setUnderline(font.Style().Contains(fsUnderline));
  q.setStrikeOut(font.Style().Contains(fsStrikeOut));
  return q;
}

QColor QtColor(TColor color) {
  std::uint32_t rgb = ColorToRgb(color);
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QImage QtImage(const TRawImage& raw) {
  if (raw.Width <= 0 || raw.Height <= 0) return {};
  QImage image(reinterpret_cast<const uchar*>(raw.Argb.data()), raw.Width, raw.Height,
               raw.Width * 4, QImage::Format_ARGB32_Premultiplied);
  return image.copy();  // the raw pixels go away with their owner
}

}  // namespace nv::desktop
