/*
 * Prints the report's standard printables. Labels, data texts and memos share TQRCustomLabel's two
 * steps. Prepare gets the text from the subclass's PrintText, lets OnPrint change it, wraps it and
 * returns the height the band must give it. Print then draws the stored lines within that height.
 * Images and shapes draw directly into their box, and ReportExprEnv gives the expression evaluator
 * the report's fields and page functions.
 */
#include "platform/report/QRCtrls.h"

#include <algorithm>

#include "platform/data/DB.h"

namespace nv {

NV_PUBLISH(TQRCustomLabel) {
  b.Prop("AutoStretch", &TQRCustomLabel::AutoStretch, &TQRCustomLabel::AutoStretch).Default(false);
  b.Prop("WordWrap", &TQRCustomLabel::WordWrap, &TQRCustomLabel::WordWrap).Default(false);
  b.Prop("OnPrint", &TQRCustomLabel::OnPrint, &TQRCustomLabel::OnPrint);
}

// The print event runs here, once a print, before the band knows its height.
int TQRCustomLabel::Prepare(TQRPrintContext& context) {
  std::string text = PrintText(context);
  // OnPrint gets the text by reference, so a handler may replace it before wrapping.
  OnPrint(this, text);
  lines_.clear();
  printHeight_ = Height;
  // An auto-sized label, or one that does not wrap, keeps its text as one line at the designed
  // height.
  if (!WordWrap || AutoSize) {
    lines_.push_back(std::move(text));
    return Height;
  }
  TQRFontSpec font = FontSpecOf(*Font());
  // Width is in layout pixels, and WrapText works in twips.
  lines_ = TQRCanvas::WrapText(font, text, Width * kTwipsPerLayoutPx);
  if (AutoStretch) {
    int needed = static_cast<int>(lines_.size()) * TQRCanvas::LineHeight(font);
    // The lines' height is rounded up to whole layout pixels and never falls below the designed
    // height: a label may grow but not shrink.
    printHeight_ = std::max(Height, (needed + kTwipsPerLayoutPx - 1) / kTwipsPerLayoutPx);
  }
  return printHeight_;
}

void TQRCustomLabel::Print(TQRPrintContext& context) {
  TQRPrintable::Print(context);
  TQRBox box = BoxAt(context.BandLeft, context.BandTop);
  // The box takes the prepared height, which may exceed the designed one.
  box.Bottom = box.Top + printHeight_ * kTwipsPerLayoutPx;
  TQRFontSpec font = FontSpecOf(*Font());
  auto align = Alignment == qr::taRightJustify ? TQRTextAlign::Right
               : Alignment == qr::taCenter     ? TQRTextAlign::Center
                                               : TQRTextAlign::Left;
  // One line covers the no-wrap case, the auto-size case and a wrap that fit on one line. An empty
  // text draws nothing.
  if (lines_.size() == 1) {
    const std::string& text = lines_[0];
    if (AutoSize) {
      // Only auto-sized texts need measuring: the page aligns the others in their box.
      int width = TQRCanvas::TextWidth(font, text);
      // The box shrinks to the text width on the side the alignment names. Centred, a box from 0
      // to 1000 with text 400 wide becomes 300 to 700.
      if (Alignment == qr::taLeftJustify)
        box.Right = box.Left + width;
      else if (Alignment == qr::taRightJustify)
        box.Left = box.Right - width;
      else
        box.Left = (box.Left + box.Right - width) / 2, box.Right = box.Left + width;
    }
    // Clipped to the box unless auto-sized, where the box already fits the text.
    if (!text.empty()) context.Canvas.Text(box, font, text, align, !AutoSize);
    return;
  }
  int lineHeight = TQRCanvas::LineHeight(font);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    TQRBox line = box;
    // Lines stack down by line height, and a blank line still takes its place.
    line.Top = box.Top + static_cast<int>(i) * lineHeight;
    if (line.Top >= box.Bottom) break;  // the rest does not show in a box that cannot grow
    // The last line shown is cut at the box's bottom.
    line.Bottom = std::min(box.Bottom, line.Top + lineHeight);
    if (!lines_[i].empty()) context.Canvas.Text(line, font, lines_[i], align, true);
  }
}

NV_PUBLISH(TQRLabel) {
  b.Prop("Caption", &TQRLabel::Caption, &TQRLabel::Caption);
}

std::string TQRLabel::PrintText(TQRPrintContext&) {
  return Caption;
}

NV_PUBLISH(TQRDBText) {
  b.Prop("DataField", &TQRDBText::DataField, &TQRDBText::DataField);
}

std::string TQRDBText::PrintText(TQRPrintContext& context) {
  TDataSet* data = dataSet_ ? dataSet_ : context.Report.DataSet();
  // A missing data set or field is an error that names this printable, and an unnamed data set is
  // called "the data set".
  if (!data) throw EQuickReportError(Name() + " has no data set");
  TField* field = FindDataField(*data);
  if (!field)
    throw EQuickReportError(Name() + ": field '" + DataField + "' not found in " +
                            (data->Name().empty() ? std::string("the data set") : data->Name()));
  return field->DisplayText();
}

void TQRDBText::Notification(TComponent* component, TOperation operation) {
  TQRCustomLabel::Notification(component, operation);
  // Removed components may be held by the field cache, so the cache forgets them.
  if (operation == opRemove) fields_.Forget(component);
}

NV_PUBLISH(TQRMemo) {
  b.Prop("Lines", &TQRMemo::Lines, &TQRMemo::SetLines);
}

TQRMemo::TQRMemo(TComponent* owner) : TQRCustomLabel(owner) {
  WordWrap = true;
}

std::string TQRMemo::PrintText(TQRPrintContext&) {
  std::string text;
  for (int i = 0; i < lines_->Count(); ++i) {
    // Lines are joined with CR LF, which WrapText treats as one line end, so each memo line starts
    // a printed line.
    if (i) text += "\r\n";
    text += lines_->Strings(i);
  }
  return text;
}

NV_PUBLISH(TQRImage) {
  b.Prop("Center", &TQRImage::Center, &TQRImage::Center).Default(false);
  b.Prop("Picture", &TQRImage::Picture, &TQRImage::SetPicture);
  b.Prop("Stretch", &TQRImage::Stretch, &TQRImage::Stretch).Default(false);
}

void TQRImage::Print(TQRPrintContext& context) {
  TQRPrintable::Print(context);
  const auto& image = picture_->Image();
  if (!image) return;
  TQRBox box = BoxAt(context.BandLeft, context.BandTop);
  if (Stretch) {
    // With Stretch, the image fills the box whatever its size.
    context.Canvas.Picture(box, image);
    return;
  }
  int w = picture_->WidthTwips();
  int h = picture_->HeightTwips();
  // Natural size at the top-left, or centred: a box from 0 to 1000 with an image 1400 wide gives
  // left -200.
  int left = Center ? (box.Left + box.Right - w) / 2 : box.Left;
  int top = Center ? (box.Top + box.Bottom - h) / 2 : box.Top;
  TQRBox drawn{left, top, left + w, top + h};
  // A picture larger than its box shows only what falls inside the box, as on screen.
  bool overflows = drawn.Left < box.Left || drawn.Top < box.Top || drawn.Right > box.Right ||
                   drawn.Bottom > box.Bottom;
  // Clips only when the image overflows, as in that example, so an image that fits its box adds no
  // clip.
  if (overflows) context.Canvas.BeginClip(box);
  context.Canvas.Picture(drawn, image);
  if (overflows) context.Canvas.EndClip();
}

NV_PUBLISH(TQRExpr) {
  b.Prop("Expression", &TQRExpr::Expression, &TQRExpr::Expression);
}

std::string TQRExpr::PrintText(TQRPrintContext& context) {
  try {
    return EvaluateExpression(Expression, ReportExprEnv(context.Report)).AsText();
  } catch (const EQRExprError& e) {
    // The message is prefixed with the printable's name, so the error tells which expression
    // failed.
    throw EQRExprError(Name() + ": " + e.what());
  }
}

// The lambdas hold the report by reference, so the env must not be used after the report is gone.
TQRExprEnv ReportExprEnv(const TQuickRep& report) {
  TQRExprEnv env;
  env.Field = [&report](std::string_view dataSet, std::string_view name, TQRValue& value) {
    // An empty data-set name means the report's own data set.
    TDataSet* data = dataSet.empty() ? report.DataSet() : report.FindDataSet(dataSet);
    TField* field = data ? report.FindField(*data, name) : nullptr;
    // false tells the evaluator the field is unknown.
    if (!field) return false;
    switch (field->DataType()) {
      case TFieldType::ftInteger:
      case TFieldType::ftFloat:
        // Integer and float fields give numbers, with null as 0. Booleans give false for null or
        // 0. Other types give their display text.
        value = TQRValue::OfNumber(field->IsNull() ? 0 : field->AsFloat());
        break;
      case TFieldType::ftBoolean:
        value = TQRValue::OfBoolean(!field->IsNull() && field->AsInteger() != 0);
        break;
      default:
        value = TQRValue::OfString(field->DisplayText());
    }
    return true;
  };
  env.Function = [&report](std::string_view name, TQRValue& value) {
    // Names are compared with SameText, and any other name returns false as unknown.
    if (SameText(name, "PAGENUMBER"))
      value = TQRValue::OfNumber(report.PageNumber());
    else if (SameText(name, "COLUMNNUMBER"))
      value = TQRValue::OfNumber(report.ColumnNumber());
    else if (SameText(name, "REPORTTITLE"))
      value = TQRValue::OfString(report.ReportTitle);
    else
      return false;
    return true;
  };
  return env;
}

NV_PUBLISH(TQRShapePen) {
  b.Prop("Color", &TQRShapePen::Color, &TQRShapePen::Color).Default(clBlack);
  b.Prop("Width", &TQRShapePen::Width, &TQRShapePen::Width).Default(1);
}

void TQRShapePen::Assign(const TPersistent& source) {
  // Copies from a pen of the same type; any other source goes to TPersistent::Assign.
  if (auto* p = dynamic_cast<const TQRShapePen*>(&source)) {
    Color = p->Color;
    Width = p->Width;
    return;
  }
  TPersistent::Assign(source);
}

NV_PUBLISH(TQRShapeBrush) {
  b.Prop("Color", &TQRShapeBrush::Color, &TQRShapeBrush::Color).Default(clWhite);
  b.Prop("Style", &TQRShapeBrush::Style, &TQRShapeBrush::Style).Default(qr::bsSolid);
}

void TQRShapeBrush::Assign(const TPersistent& source) {
  // Same pattern as the pen: copies from a brush of the same type, otherwise defers to the base.
  if (auto* p = dynamic_cast<const TQRShapeBrush*>(&source)) {
    Color = p->Color;
    Style = p->Style;
    return;
  }
  TPersistent::Assign(source);
}

NV_PUBLISH(TQRShape) {
  b.Prop("Brush", &TQRShape::Brush, &TQRShape::SetBrush);
  b.Prop("Pen", &TQRShape::Pen, &TQRShape::SetPen);
  b.Prop("Shape", &TQRShape::Shape, &TQRShape::Shape).Default(qrsRectangle);
}

TQRShape::TQRShape(TComponent* owner) : TQRPrintable(owner) {
  Width = 65;
  Height = 65;
}

void TQRShape::Print(TQRPrintContext& context) {
  TQRBox box = BoxAt(context.BandLeft, context.BandTop);
  std::int32_t pen = PageColorOf(pen_->Color, 0);
  // Pen width is in layout pixels, and the canvas takes twips.
  int width = pen_->Width * kTwipsPerLayoutPx;
  // A clear brush style becomes -1, which the canvas takes as no fill.
  std::int32_t brush = brush_->Style == qr::bsClear ? -1 : PageColorOf(brush_->Color, 0xFFFFFF);
  TQRCanvas& c = context.Canvas;
  // Midpoints for the vertical and horizontal centre lines.
  int midX = (box.Left + box.Right) / 2;
  int midY = (box.Top + box.Bottom) / 2;
  switch (Shape) {
    case qrsRectangle:
      c.Rectangle(box, pen, width, brush);
      break;
    case qrsCircle:
      c.Ellipse(box, pen, width, brush);
      break;
    case qrsVertLine:
      c.Line(midX, box.Top, midX, box.Bottom, pen, width);
      break;
    case qrsHorLine:
      c.Line(box.Left, midY, box.Right, midY, pen, width);
      break;
    case qrsTopAndBottom:
      c.Line(box.Left, box.Top, box.Right, box.Top, pen, width);
      c.Line(box.Left, box.Bottom, box.Right, box.Bottom, pen, width);
      break;
    case qrsRightAndLeft:
      c.Line(box.Left, box.Top, box.Left, box.Bottom, pen, width);
      c.Line(box.Right, box.Top, box.Right, box.Bottom, pen, width);
      break;
  }
}

}  // namespace nv
