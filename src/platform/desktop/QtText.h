#pragma once
// What our objects hold, as Qt shows it: system texts (ANSI bytes) as Qt strings and back,
// our fonts through the shipped font map, our colours.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <string>

#include "platform/rtti/Font.h"
#include "platform/ui/Pictures.h"

namespace nv::desktop {

// codePage 0: the system's ANSI code page. Bytes the code page cannot read show as "?".
QString UiText(const std::string& ansi, int codePage = 0);
// The user's text in the system code page; characters it lacks become "?".
std::string SystemText(const QString& text);
// A caption without its accelerator marks ("&File" -> "File", "&&" -> "&").
QString WithoutAccel(const QString& caption);
// The caption in the font's character set, accelerators kept for Qt's own "&" handling.
QString Caption(const std::string& ansi, const TFont& font);
QFont QtFont(const TFont& font);
QColor QtColor(TColor color);
QImage QtImage(const TRawImage& raw);

}  // namespace nv::desktop
