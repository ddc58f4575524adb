// A key typed in a list of 20,000 names, against the bare cost of a key press in the same run
// (a key the list ignores, passed on to the dialog). The typed key is the worst a search meets:
// no name starts with it and only the name before the current one has a word that does, so
// every name is looked at. Each key is answered, its repaint included, within 16 ms (counter
// "typed_ms"; reported, not asserted). "search_ms" is the search alone, over the same names.

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/BaselineCounters.h"
#include "controls/TTaggedCombo.h"
#include "platform/ui/TDialog.h"
#include "refdata/NameList.h"
#include "refdata/NameSearch.h"

namespace {

constexpr int kCount = 20000;
constexpr int kId = 132;

void Fail(const char* what) {
  std::fprintf(stderr, "typing_bench: %s\n", what);
  std::exit(1);
}

// Name n as a FISH.DAT holds one: two words, a comma, a common name, padded to 40. The last
// word of the first name is the only word beginning with z.
std::string NameOf(int n) {
  char name[64];
  std::snprintf(name, sizeof name, "Taxon%05d species%05d, %s fish", n, n,
                n == 0 ? "zander" : "common");
  std::string padded(name);
  padded.resize(40, ' ');
  return padded;
}

DialogTemplate WithList() {
  DialogTemplate t;
  t.w = 240;
  t.h = 160;
  t.Controls = {
      {kId, ControlKind::DropDownList, "", 75, 10, 150, 118,
       CtlStyle::OwnerDrawFixed | CtlStyle::HasStrings | CtlStyle::VScroll | CtlStyle::TabStop}};
  return t;
}

// One key to target, and the events it leaves (the repaint) handled.
void Press(QWidget& target, Qt::Key key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(&target, &press);
  QCoreApplication::sendEvent(&target, &release);
  QCoreApplication::processEvents();
}

enum class Shown { Closed, Open };

void TypeInList(benchmark::State& state, Shown shown) {
  TDialog dialog(nullptr, WithList());
  TTaggedCombo list(&dialog, kId, 200);
  if (!dialog.Create()) Fail("no window");
  for (int n = 0; n < kCount; ++n) {
    if (list.AddTagged(NameOf(n), n + 1) != n) Fail("name not added");
  }
  std::int64_t now = 0;
  list.SetTypingClock([&] { return now; });
  dialog.GetWidget()->show();
  auto* box = static_cast<QComboBox*>(dialog.GetItem(kId));
  box->setFocus();
  if (shown == Shown::Open) box->showPopup();
  QWidget& target = shown == Shown::Open ? *box->view() : static_cast<QWidget&>(*box);
  BenchClock::duration bare{}, typed{};
  for (auto _ : state) {
    list.SelectIndex(1);
    if (shown == Shown::Open) box->view()->setCurrentIndex(box->model()->index(1, 0));
    now += 10000;  // each typed key a search of its own
    const auto t0 = BenchClock::now();
    Press(target, Qt::Key_Shift, QString());
    const auto t1 = BenchClock::now();
    Press(target, Qt::Key_Z, QStringLiteral("z"));
    const auto t2 = BenchClock::now();
    const int found = shown == Shown::Open ? box->view()->currentIndex().row() : list.GetTag() - 1;
    if (found != 0) Fail("the key did not find the zander");
    bare += t1 - t0;
    typed += t2 - t1;
  }
  if (shown == Shown::Open) box->hidePopup();
  dialog.GetWidget()->hide();
  ReportAgainstBaseline(state, "key_ms", Ms(bare), "typed_ms", Ms(typed));
}

void BM_TypeInClosedList(benchmark::State& state) { TypeInList(state, Shown::Closed); }
BENCHMARK(BM_TypeInClosedList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TypeInOpenList(benchmark::State& state) { TypeInList(state, Shown::Open); }
BENCHMARK(BM_TypeInOpenList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchAlone(benchmark::State& state) {
  NameList names;
  for (int n = 0; n < kCount; ++n) names.Add(NameOf(n));
  BenchClock::duration search{};
  for (auto _ : state) {
    const auto t0 = BenchClock::now();
    const int found = FindTypedName(names, "z", 1, TypedKey::First);
    search += BenchClock::now() - t0;
    if (found != 0) Fail("the search did not find the zander");
  }
  state.counters["search_ms"] = Ms(search) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SearchAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
