#include "controls/TColourStatic.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/ui/DrawItemStruct.h"
#include "platform/ui/TDialog.h"
#include "tests/support/RecordingDC.h"

namespace {

DialogTemplate WithDisplay() {
  DialogTemplate t;
  t.w = 200;
  t.h = 60;
  t.Controls = {{113, ControlKind::OwnerDrawButton, "", 10, 10, 100, 10, CtlStyle::Disabled}};
  return t;
}

// A dialog with one display whose client area is made exactly w x h pixels.
class Display : public ::testing::Test {
protected:
  void Make(int w, int h) {
    ASSERT_TRUE(Dialog.Create());
    Dialog.GetItem(113)->setFixedSize(w, h);
  }
  std::vector<std::string> Paint(const std::string& text) {
    Static.SetText(text);
    RecordingDC dc;
    dc.Width = Width;
    dc.ExtraCellHeight = ExtraCell;
    Static.PaintContents(dc);
    return dc.Calls;
  }
  TDialog Dialog{nullptr, WithDisplay()};
  TColourStatic Static{&Dialog, 113};
  std::function<int(char)> Width = [](char c) { return c == 'W' ? 15 : c == 'i' ? 5 : 10; };
  int ExtraCell = 0;
};

TEST_F(Display, PaintsABlockThenTheTextInBoldThreeQuartersHigh) {
  Make(100, 20);
  Static.SetTextColour(1, 2, 3);
  Static.SetBackColour(40, 50, 60);
  EXPECT_EQ(Paint("abc"), (std::vector<std::string>{
                              "brush 40,50,60", "pen 40,50,60 solid", "rect 0,0,100,20", "font Arial 15 700",
                              "bkmode transparent", "extent 3", "textcolor 1,2,3", "textout 35,2 abc",
                              "textcolor 0,0,0", "releasefont"}));
}

struct Fit {
  const char* Name;
  int W;
  int H;
  std::string Text;
  std::vector<int> Extents;  // the counts measured, in order
  std::string TextOut;
};

TEST_F(Display, FitsTheTextByEstimateThenDropsFromTheEndAndCentres) {
  const std::vector<Fit> cases = {
      {"empty text", 100, 20, "", {0}, "textout 50,2 "},
      {"exactly as wide is drawn whole", 100, 20, "aaaaaaaaaa", {10}, "textout 0,2 aaaaaaaaaa"},
      {"twice as wide keeps half", 100, 20, std::string(20, 'a'), {20, 10}, "textout 0,2 aaaaaaaaaa"},
      {"an estimate that fits stands though more would fit", 100, 20, "iiiiiiiiiiWWWWWWWWWW", {20, 10},
       "textout 25,2 iiiiiiiiii"},
      {"an estimate too wide loses characters one by one", 100, 20, "WWWWWWWWWWiiiiiiiiii", {20, 10, 9, 8, 7, 6},
       "textout 5,2 WWWWWW"},
      {"the estimate is truncated, not rounded", 100, 20, "WWWWWWWa", {8, 6}, "textout 5,2 WWWWWW"},
      {"odd room is halved down", 101, 21, "abc", {3}, "textout 35,3 abc"},
      {"a twice taller display gets a twice taller font", 100, 40, "abc", {3}, "textout 35,5 abc"},
  };
  for (const Fit& c : cases) {
    Dialog.Destroy();
    Make(c.W, c.H);
    const std::vector<std::string> calls = Paint(c.Text);
    std::vector<int> extents;
    std::string textOut;
    for (const std::string& call : calls) {
      if (call.rfind("extent ", 0) == 0) extents.push_back(std::stoi(call.substr(7)));
      if (call.rfind("textout ", 0) == 0) textOut = call;
    }
    EXPECT_EQ(extents, c.Extents) << c.Name;
    EXPECT_EQ(textOut, c.TextOut) << c.Name;
  }
}

TEST_F(Display, FontHeightIsThreeQuartersOfTheHeightTruncated) {
  for (const auto& [h, font] : std::vector<std::pair<int, std::string>>{{10, "font Arial 7 700"},
                                                                           {20, "font Arial 15 700"},
                                                                           {22, "font Arial 16 700"},
                                                                           {44, "font Arial 33 700"},
                                                                           {1, "font Arial 0 700"}}) {
    Dialog.Destroy();
    Make(100, h);
    RecordingDC dc;
    Static.PaintContents(dc);
    EXPECT_EQ(dc.CallsStartingWith("font"), std::vector<std::string>{font}) << h;
  }
}

TEST_F(Display, ACellTallerThanTheDisplayStartsAtTheTop) {
  Make(100, 20);
  ExtraCell = 10;  // cell 25 in a display 20 high
  const std::vector<std::string> calls = Paint("ab");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "textout 40,0 ab"), calls.end());
}

TEST_F(Display, NothingIsDrawnWithoutAWindowOrWithoutWidth) {
  RecordingDC dc;
  Static.SetText("stored before the window");
  Static.PaintContents(dc);
  EXPECT_TRUE(dc.Calls.empty());
  EXPECT_EQ(Static.GetText(), "stored before the window");
  Make(0, 20);
  Static.PaintContents(dc);
  EXPECT_TRUE(dc.Calls.empty());
}

TEST_F(Display, KeepsTheFirst199Bytes) {
  Make(100, 20);
  Static.SetText(std::string(250, 'x'));
  EXPECT_EQ(Static.GetText(), std::string(199, 'x'));
  Static.SetText("short");
  EXPECT_EQ(Static.GetText(), "short");
}

TEST_F(Display, DrawRequestsLookAlikeWhateverTheirStateAndAction) {
  Make(100, 20);
  Static.SetText("PAC");
  std::vector<std::vector<std::string>> drawn;
  for (const DrawItemState state : {DrawItemState{}, DrawItemState{true, false, true}, DrawItemState{false, true, false}}) {
    for (DrawAction action : {DrawAction::DrawEntire, DrawAction::SelectChange, DrawAction::FocusChange}) {
      RecordingDC dc;
      Static.EvDrawItem(113, DrawItemStruct{113, 0, action, state, TRect{0, 0, 5, 5}, dc});
      drawn.push_back(dc.Calls);
    }
  }
  for (const auto& calls : drawn) EXPECT_EQ(calls, drawn.front());
  EXPECT_NE(std::find(drawn.front().begin(), drawn.front().end(), "rect 0,0,100,20"), drawn.front().end());
}

// A display that counts how often it is painted.
class CountingStatic : public TColourStatic {
public:
  using TColourStatic::TColourStatic;
  void EvDrawItem(int ctrlId, const DrawItemStruct& info) override {
    ++Paints;
    TColourStatic::EvDrawItem(ctrlId, info);
  }
  int Paints = 0;
};

TEST(TColourStatic, SetTextRepaintsAtOnceButAColourWaits) {
  TDialog dialog(nullptr, WithDisplay());
  CountingStatic display(&dialog, 113);
  ASSERT_TRUE(dialog.Create());
  dialog.GetWidget()->show();
  QCoreApplication::processEvents();  // the window is exposed: from now on it can paint
  const int before = display.Paints;
  display.SetTextColour(9, 9, 9);
  display.SetBackColour(9, 9, 9);
  EXPECT_EQ(display.Paints, before);
  display.SetText("Site 12");
  EXPECT_EQ(display.Paints, before + 1);
  dialog.GetWidget()->hide();
}

TEST(TColourStatic, RendersItsColoursOnScreen) {
  TDialog dialog(nullptr, WithDisplay());
  TColourStatic display(&dialog, 113);
  ASSERT_TRUE(dialog.Create());
  QWidget* widget = dialog.GetItem(113);
  widget->setFixedSize(200, 40);
  display.SetTextColour(255, 255, 0);
  display.SetBackColour(0, 0, 127);
  display.SetText("MMMM");
  QImage image(widget->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  widget->render(&image);
  const QRgb back = qRgb(0, 0, 127);
  const QRgb text = qRgb(255, 255, 0);
  for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 39), QPoint(199, 39)}) {
    EXPECT_EQ(image.pixel(corner), back) << corner.x() << "," << corner.y();
  }
  int left = 200;
  int right = -1;
  int textPixels = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (image.pixel(x, y) != text) continue;
      ++textPixels;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  ASSERT_GT(textPixels, 50);
  EXPECT_NEAR(left, 199 - right, 4);  // centred
  for (int x = 0; x < left - 1; ++x) EXPECT_EQ(image.pixel(x, 20), back);
}

}  // namespace
