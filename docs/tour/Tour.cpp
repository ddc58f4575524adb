// The user guide's screenshots, taken from the real program: the application's main window and
// capture form, started in the current directory's work folder (the tour's executable stands
// beside BONARIX.RUV there, as the program's own does), driven through the form's operations
// and controls, with each picture grabbed from the real widget.
//
// Usage: bonarix-tour OUTPUT_DIR   (scripts/screenshots lays out the folder and runs it)
//
// Message boxes are the real ones: a zero-time callback, queued before the button that opens
// a box is pressed, runs inside the box's own event loop, grabs the box and presses one of its
// buttons. The choosers run under the UiScript seam, which hands each one over after its set-up.
// Anything unexpected (a box or dialog the tour does not know, a box that never came) ends the
// tour at once with a message, so it never waits for a person.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/TBonarixApp.h"
#include "capture/ReviewDialog.h"
#include "capture/TDlgClient.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TDecoratedFrame.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/UiScript.h"

namespace {

constexpr int ChooserListId = 137;
constexpr int ChooserOkId = 1;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bonarix-tour: %s\n", what.c_str());
  std::fflush(stderr);
  // Straight out: Qt's objects may be inside a nested event loop at this point.
  std::_Exit(1);
}

// Lets the widgets lay themselves out and repaint before a picture is taken.
void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// The offscreen platform draws no window frames. A reader knows a box by its caption, so the
// picture gets a plain title bar with the window's real title above the window's own pixels.
QImage WithTitleBar(QWidget& window) {
  const QPixmap body = window.grab();
  QFont font = QApplication::font();
  font.setBold(true);
  const int barHeight = QFontMetrics(font).height() + 10;
  QImage picture(body.width(), body.height() + barHeight, QImage::Format_RGB32);
  picture.fill(QColor(0x3b, 0x4a, 0x66));
  QPainter painter(&picture);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(8, 0, body.width() - 16, barHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   window.windowTitle());
  painter.drawPixmap(0, barHeight, body);
  return picture;
}

class Tour {
 public:
  Tour(QString outputDir, TDecoratedFrame& frame, TDlgClient& form)
      : OutputDir(std::move(outputDir)), Frame(frame), Form(form) {}

  // Saves the picture of a top-level window as OutputDir/name.
  void Picture(QWidget& window, const char* name) {
    Settle();
    const QString path = QDir(OutputDir).filePath(QString::fromUtf8(name));
    if (!WithTitleBar(window).save(path, "PNG")) Fail("cannot write " + path.toStdString());
    std::printf("%s\n", path.toLocal8Bit().constData());
  }
  void PictureOfForm(const char* name) { Picture(*Frame.GetWidget(), name); }

  // Chooses the item of a list box of the form that begins with prefix, as the user would.
  void Choose(TTaggedCombo& combo, int id, const char* prefix) {
    const int index = combo.FindString(-1, prefix);
    if (index < 0) Fail(std::string("no item \"") + prefix + "\" in list " + std::to_string(id));
    Form.SelectLine(id, index);
  }

  // Presses a button of the form that opens a message box with caption; the real box is
  // pictured (when picture is given) and answered with the button answer.
  void PressForBox(int buttonId, const char* caption, QMessageBox::StandardButton answer,
                   const char* picture) {
    bool answered = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) Fail(std::string("no message box \"") + caption + "\" came up");
      if (box->windowTitle() != QString::fromUtf8(caption)) {
        Fail("the box \"" + box->windowTitle().toStdString() + "\" came up instead of \"" +
             caption + "\": " + box->text().toStdString());
      }
      if (picture != nullptr) Picture(*box, picture);
      QAbstractButton* button = box->button(answer);
      if (button == nullptr) Fail(std::string("the box \"") + caption + "\" lacks the answer");
      answered = true;
      button->click();
    });
    Form.PressButton(buttonId);
    if (!answered)
      Fail(std::string("pressing button ") + std::to_string(buttonId) + " opened no box \"" +
           caption + "\"");
  }

  // A chooser step for the UiScript: checks the chooser's caption, selects line index and
  // pictures it (when picture is given), then presses Ok.
  static UiScript::DialogHandler PickLine(Tour& tour, const char* caption, int index,
                                          const char* picture) {
    return [&tour, caption, index, picture](TDialog& chooser) {
      if (chooser.GetCaption() != caption) {
        Fail("the chooser \"" + chooser.GetCaption() + "\" came up instead of \"" + caption + "\"");
      }
      chooser.SelectLine(ChooserListId, index);
      if (picture != nullptr) tour.Picture(*chooser.GetWidget(), picture);
      chooser.PressButton(ChooserOkId);
    };
  }

  // The state the form must be in before the next picture makes sense.
  void Expect(bool holds, const char* what) {
    if (!holds) Fail(std::string("the form is not as expected: ") + what);
  }

  TDlgClient& GetForm() { return Form; }
  TDecoratedFrame& GetFrame() { return Frame; }

 private:
  QString OutputDir;
  TDecoratedFrame& Frame;
  TDlgClient& Form;
};

void RecordABag(Tour& tour) {
  TDlgClient& form = tour.GetForm();
  tour.Expect(
      form.Workflow().CurSite().Code() == std::string("OTPT") && form.BonesEdit.GetText() == "1",
      "the sample's remembered site OTPT and one bone");
  tour.PictureOfForm("form-ready.png");

  tour.Choose(form.LayerCombo, TDlgClient::IdLayerCombo, "Floor deposit");
  tour.Choose(form.BoneCombo, TDlgClient::IdBoneCombo, "Dentary");
  tour.Choose(form.FishCombo, TDlgClient::IdFishCombo, "Gadus macrocephalus");
  form.PressButton(TDlgClient::IdBones1 + 2);
  tour.Expect(form.BonesEdit.GetText() == "3", "3 in the bones box");
  tour.PictureOfForm("form-filled.png");

  const std::int32_t bag = form.Workflow().CurSite().BagNumber();
  tour.PressForBox(TDlgClient::IdSaveEntry, "Lable bag now", QMessageBox::Ok, "box-confirm.png");
  tour.Expect(form.Workflow().EntrySaved() && form.Workflow().CurSite().BagNumber() == bag + 1,
              "the entry saved");
  tour.PictureOfForm("form-saved.png");

  form.BonesEdit.SetText("");
  tour.PressForBox(TDlgClient::IdSaveEntry, "Ouch, that hurt", QMessageBox::Ok, "box-error.png");
  form.PressButton(TDlgClient::IdBones1);
}

void ReviewTheEntries(Tour& tour) {
  {
    UiScript script;
    script.HandleDialog([&tour](TDialog& dialog) {
      auto* review = dynamic_cast<ReviewDialog*>(&dialog);
      if (review == nullptr) Fail("the review window did not come up");
      review->PressButton(ReviewDialog::IdEarlier);
      review->Rows.SetSelIndex(0);
      tour.Picture(*review->GetWidget(), "review.png");
      review->PressButton(MbResult::Cancel);
    });
    tour.GetForm().PressButton(TDlgClient::IdReviewEntries);
  }
}

void ChangeSiteAndSpace(Tour& tour) {
  {
    UiScript script;
    script.HandleDialog(Tour::PickLine(tour, "Current site", 0, "chooser-site.png"))
        .HandleDialog(Tour::PickLine(tour, "Current space", 0, "chooser-space.png"));
    tour.GetForm().PressButton(TDlgClient::IdChangeSite);
  }
  tour.Expect(tour.GetForm().Workflow().CurSpace().Code() == std::string("OTPT-01"),
              "space OTPT-01");
}

void ChangeRegion(Tour& tour) {
  {
    UiScript script;
    script.AnswerBox(MbResult::Yes)
        .HandleDialog(Tour::PickLine(tour, "Working region", 1, "chooser-region.png"))
        .HandleDialog(Tour::PickLine(tour, "Current site", 0, nullptr))
        .HandleDialog(Tour::PickLine(tour, "Current space", 0, nullptr));
    tour.GetForm().PressButton(TDlgClient::IdChangeRegion);
  }
  tour.Expect(tour.GetForm().Workflow().CurRegion().Code() == std::string("ATL"), "region ATL");
}

void SaveAndExit(Tour& tour) {
  TDlgClient& form = tour.GetForm();
  form.SelectLine(TDlgClient::IdLayerCombo, 0);
  form.SelectLine(TDlgClient::IdBoneCombo, 0);
  form.SelectLine(TDlgClient::IdFishCombo, 0);
  tour.PressForBox(TDlgClient::IdSaveEntry, "Lable bag now", QMessageBox::Ok, nullptr);
  tour.Expect(form.Workflow().EntrySaved(), "an entry saved in region ATL");
  tour.PressForBox(TDlgClient::IdExit, "Save changes?", QMessageBox::Yes, "box-save-changes.png");
  Settle();
  tour.Expect(!tour.GetFrame().IsWindow(), "the program ended after Exit and Yes");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bonarix-tour OUTPUT_DIR\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  UiScript::SetFailureHandler([](const std::string& what) { Fail(what); });

  TBonarixApp app;
  app.InitMainWindow();
  TDecoratedFrame* frame = app.GetMainWindow();
  if (frame == nullptr) Fail("the application made no main window");
  {
    // The sample's remembered selections lead straight to a ready form: any box or chooser
    // during the set-up is a fault in the folder the tour was started in.
    UiScript nothingExpected;
    if (!frame->Create()) Fail("the program ended during its set-up");
  }
  frame->Show();
  auto* form = dynamic_cast<TDlgClient*>(frame->GetClientWindow());
  if (form == nullptr) Fail("the main window's client is not the capture form");

  Tour tour(QString::fromLocal8Bit(argv[1]), *frame, *form);
  RecordABag(tour);
  ReviewTheEntries(tour);
  ChangeSiteAndSpace(tour);
  ChangeRegion(tour);
  SaveAndExit(tour);
  return 0;
}
