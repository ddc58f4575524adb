#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/TColourStatic.h"
#include "platform/ui/DrawItemStruct.h"
#include "platform/ui/TDialog.h"
#include "tests/support/Pictures.h"

namespace {

// The template's one control, the display under test.
constexpr int kDisplay = 113;

DialogTemplate WithDisplay() {
  DialogTemplate t;
  t.w = 200;
  t.h = 60;
  t.Controls = {{kDisplay, ControlKind::OwnerDrawButton, "", 10, 10, 100, 10, CtlStyle::Disabled}};
  return t;
}

constexpr TColor kText{255, 255, 0};
constexpr TColor kBack{40, 50, 60};

// A dialog with one display whose client area is made exactly w x h pixels.
class Display : public ::testing::Test {
 protected:
  void Make(int w, int h) {
    ASSERT_TRUE(Dialog.Create());
    Dialog.GetItem(kDisplay)->setFixedSize(w, h);
    Static.SetTextColour(kText.r, kText.g, kText.b);
    Static.SetBackColour(kBack.r, kBack.g, kBack.b);
  }
  QImage Show(const std::string& text) {
    Static.SetText(text);
    return Shown(*Dialog.GetItem(kDisplay));
  }
  // What the display promises for w x h: its back colour everywhere, then shown in bold Arial
  // with a cell three quarters of the height, centred (odd room halved down), never above the
  // top or left of the display.
  QImage Promised(int w, int h, const std::string& shown) const {
    const int cell = 3 * h / 4;
    const TSize size = Measured(shown, "Arial", cell, 700);
    const int x = std::max(0, (w - size.cx) / 2);
    const int y = std::max(0, (h - size.cy) / 2);
    return Draw({w, h, TRect{0, 0, w, h}, kBack, shown, "Arial", cell, 700, kText, x, y},
                Dialog.GetItem(kDisplay));
  }
  TDialog Dialog{nullptr, WithDisplay()};
  TColourStatic Static{&Dialog, kDisplay};
};

// The width of text in the display's font for a height of 20, or for a cell.
int WidthOf(const std::string& text, int cell = 15) {
  return Measured(text, "Arial", cell, 700).cx;
}

TEST_F(Display, ShowsABlockOfItsBackColourWithTheTextInBoldCentred) {
  Make(100, 20);
  const QImage shown = Show("abc");
  EXPECT_EQ(shown, Promised(100, 20, "abc"));
  for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 19), QPoint(99, 19)}) {
    EXPECT_EQ(shown.pixel(corner), Pixel(kBack)) << corner.x() << "," << corner.y();
  }
  EXPECT_GT(CountOf(shown, Pixel(kText)), 10);
}

// A text too wide is cut from its end: the length is first estimated from the proportion of the
// room to the whole text's width, and only an estimate too wide loses more.
struct Fit {
  const char* Name;
  std::string Text;
  std::function<int()> Width;  // of a display 20 high
  std::function<std::string()> Shown;
};

std::string Repeated(char c, size_t n) { return std::string(n, c); }

// The longest run of c that fits in w.
std::string RunThatFits(char c, int w) {
  // Grows by one character until the next one would be too wide, so a w narrower than a single c
  // gives an empty run.
  std::string run;
  while (WidthOf(run + c) <= w) run += c;
  return run;
}

TEST_F(Display, FitsTheTextByEstimateThenDropsFromTheEnd) {
  const std::string narrowFirst = Repeated('i', 10) + Repeated('W', 10);
  const std::string wideFirst = Repeated('W', 10) + Repeated('i', 10);
  const auto half = [](const std::string& text) {
    return [text] { return (WidthOf(text) + 1) / 2; };
  };
  const auto same = [](const std::string& text) { return [text] { return text; }; };
  ASSERT_EQ(WidthOf(Repeated('a', 20)), 2 * WidthOf(Repeated('a', 10))) << "whole-pixel advances";
  ASSERT_LE(WidthOf(Repeated('i', 11) + "W"), (WidthOf(narrowFirst) + 1) / 2) << "more would fit";
  const std::vector<Fit> cases = {
      {"empty text", "", [] { return 100; }, same("")},
      {"exactly as wide is drawn whole", Repeated('a', 10),
       [] { return WidthOf(Repeated('a', 10)); }, same(Repeated('a', 10))},
      {"a pixel too narrow loses the last", Repeated('a', 10),
       [] { return WidthOf(Repeated('a', 10)) - 1; }, same(Repeated('a', 9))},
      {"twice as wide keeps half", Repeated('a', 20), [] { return WidthOf(Repeated('a', 10)); },
       same(Repeated('a', 10))},
      {"an estimate that fits stands though more would fit", narrowFirst, half(narrowFirst),
       same(Repeated('i', 10))},
      {"the estimate is truncated, not rounded", narrowFirst,
       [&] { return WidthOf(narrowFirst) * 107 / 200 + 1; }, same(Repeated('i', 10))},
      {"an estimate too wide loses characters one by one", wideFirst, half(wideFirst),
       [&] { return RunThatFits('W', (WidthOf(wideFirst) + 1) / 2); }},
  };
  for (const Fit& c : cases) {
    Dialog.Destroy();
    const int w = c.Width();
    Make(w, 20);
    EXPECT_EQ(Show(c.Text), Promised(w, 20, c.Shown())) << c.Name << " (" << w << " pixels)";
  }
}

TEST_F(Display, CentresInTheRoomLeftHalvedDown) {
  const struct {
    const char* Name;
    int W;
    int H;
  } cases[] = {
      {"room of one pixel each way", WidthOf("abc", 18) + 1,
       25},  // cell 18: 7 pixels of height left
      {"a twice taller display gets a twice taller font", 100, 40},
      {"wide room", 101, 21},
  };
  for (const auto& c : cases) {
    Dialog.Destroy();
    Make(c.W, c.H);
    EXPECT_EQ(Show("abc"), Promised(c.W, c.H, "abc")) << c.Name;
  }
}

TEST_F(Display, FontCellIsThreeQuartersOfTheHeightTruncated) {
  // The cells are 7, 15, 16 and 33; heights 10 and 22 leave a fraction that rounding would turn
  // into 8 and 17.
  for (const int h : {10, 20, 22, 44}) {
    Dialog.Destroy();
    Make(100, h);
    EXPECT_EQ(Show("Xy"), Promised(100, h, "Xy")) << h;
  }
}

// A display one pixel high gets the context's own font, whose cell is taller than the display.
TEST_F(Display, ACellTallerThanTheDisplayStartsAtTheTop) {
  Make(100, 1);
  const QImage shown = Show("Xy");
  EXPECT_EQ(shown, Promised(100, 1, "Xy"));
  const TSize size = Measured("Xy", "Arial", 0, 700);
  ASSERT_GT(size.cy, 4);
  const QImage raised = Draw({100, 1, TRect{0, 0, 100, 1}, kBack, "Xy", "Arial", 0, 700, kText,
                              (100 - size.cx) / 2, (1 - size.cy) / 2},
                             Dialog.GetItem(kDisplay));
  EXPECT_NE(shown, raised) << "a cell centred above the top would show its middle row";
}

TEST_F(Display, NothingIsDrawnWithoutAWindowOrWithoutWidth) {
  const QImage blank = Painted(50, 20, [](TDC&) {});
  Static.SetText("stored before the window");
  // Has to come before Make, while the dialog has no window yet.
  EXPECT_EQ(Painted(50, 20, [&](TDC& dc) { Static.PaintContents(dc); }), blank);
  EXPECT_EQ(Static.GetText(), "stored before the window");
  Make(0, 20);
  EXPECT_EQ(Painted(50, 20, [&](TDC& dc) { Static.PaintContents(dc); }), blank);
}

TEST_F(Display, KeepsTheFirst199Bytes) {
  Make(100, 20);
  Static.SetText(std::string(250, 'x'));
  EXPECT_EQ(Static.GetText(), std::string(199, 'x'));
  // The shorter text must replace all 199 bytes, with no tail of the old one left.
  Static.SetText("short");
  EXPECT_EQ(Static.GetText(), "short");
}

TEST_F(Display, DrawRequestsLookAlikeWhateverTheirStateAndAction) {
  Make(100, 20);
  const QImage onScreen = Show("PAC");
  for (const DrawItemState state :
       {DrawItemState{}, DrawItemState{true, false, true}, DrawItemState{false, true, false}}) {
    for (DrawAction action :
         {DrawAction::DrawEntire, DrawAction::SelectChange, DrawAction::FocusChange}) {
      const QImage drawn = Painted(100, 20, [&](TDC& dc) {
        Static.EvDrawItem(kDisplay,
                          DrawItemStruct{kDisplay, 0, action, state, TRect{0, 0, 5, 5}, dc});
      });
      EXPECT_EQ(drawn, onScreen) << "action " << static_cast<int>(action) << ", selected "
                                 << state.Selected;
    }
  }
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
  CountingStatic display(&dialog, kDisplay);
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
  TColourStatic display(&dialog, kDisplay);
  ASSERT_TRUE(dialog.Create());
  QWidget* widget = dialog.GetItem(kDisplay);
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
