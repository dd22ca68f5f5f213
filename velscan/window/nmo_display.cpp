// The record or gather drawn raw or NMO-corrected on Ecran, the stacked
// amplitude panel, and the handlers of the controls that redraw them.
#include <QCheckBox>
#include <QLineEdit>
#include <QPoint>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "common/numtext.hpp"
#include "platform/qt/picture_box.hpp"
#include "velscan/window/nmo_window.hpp"

namespace keld::velscan {

namespace {
// Colours for the drawing calls: kRed marks dead traces and positive stacked amplitudes, kBlue the
// panel grid and negative amplitudes, kGrey the time lines, and kBlack the traces.
constexpr uint32_t kRed = 255, kBlue = 16711680, kGrey = 8421504, kBlack = 0;
QString Q(const std::string& s) { return QString::fromStdString(s); }
double ValQ(const QLineEdit* e) { return Val(e->text().toStdString()); }

// One flag per trace, with j standing for trace j, so the gain and stack helpers see the same dead
// traces that draw_traces reads from g.
std::vector<bool> DeadFlags(const Gather& g) {
  std::vector<bool> d(static_cast<size_t>(g.count()));
  for (int j = 0; j < g.count(); ++j) d[static_cast<size_t>(j)] = g.dead(j);
  return d;
}
}  // namespace

// Finds the traces of key by mode: the CDP index, runs of Traces_Par_Record when records_by_count,
// or else the FLDR index. It reads them into Tableau_Film and returns the span's key. Each failure
// shows a message and gives nullopt.
std::optional<int32_t> NmoWindow::load_current(int32_t key) {
  std::optional<KeyIndex::Span> span;
  if (st.Mode_CDP != 0) {
    span = st.scan.cdp_index.find(key);
  } else if (st.records_by_count) {
    // Record key is run key-1 of n traces, computed in 64 bits so the product cannot overflow.
    // With n 24, key 3 gives traces 48 to 71, cut short at layout.traces.
    const int64_t n = st.Traces_Par_Record, first = (static_cast<int64_t>(key) - 1) * n;
    if (key >= 1 && first < st.scan.layout.traces) {
      span = KeyIndex::Span{key, {}};
      for (int64_t i = first; i < std::min(first + n, st.scan.layout.traces); ++i) span->traces.push_back(i);
    }
  } else {
    span = st.scan.fldr_index.find(key);
  }
  if (!span) return std::nullopt;
  SuReader r;
  std::string why;
  if (Status s = r.open(st.Nom_Fichier); !s) {
    sv.msg.ok(s.error, MsgIcon::Critical, kTitle);
    return std::nullopt;
  }
  // A sample count other than the scan's means the file was rewritten. The same wording is used
  // when a failed read leaves why empty.
  if (r.ns() != st.ns || !ReadGather(r, span->traces, st.Tableau_Film, why)) {
    sv.msg.ok(why.empty() ? st.Nom_Fichier + " has changed since it was scanned" : why, MsgIcon::Critical, kTitle);
    return std::nullopt;
  }
  // In index modes the count follows the gather found. In count mode the typed count stays, even
  // for a short last record.
  if (!st.records_by_count) st.Traces_Par_Record = static_cast<int32_t>(span->traces.size());
  // quiet_ is raised around each programmatic setText so change handlers that test it return at
  // once instead of redrawing.
  ++quiet_;
  Text10->setText(QString::number(span->traces.size()));
  --quiet_;
  return span->key;
}

// d2 is copied bytewise into an int32 for ReceiverSpacing, and the offset is scaled by scalco.
void NmoWindow::geometry_from(const SuTraceHeader& h) {
  int32_t word;
  std::memcpy(&word, &h.d2, 4);
  st.scalco = h.scalco;
  st.Espacement = ReceiverSpacing(word, h.scalco);
  st.Offset1 = ApplyScalco(h.offset, h.scalco);
  ++quiet_;
  Text7->setText(Q(CStr(st.Espacement)));
  Text8->setText(Q(CStr(st.Offset1)));
  --quiet_;
}

// Zoomed, the window starts at VScroll2's value minus 1 and spans half the trace: ns 1000 with the
// bar at 101 gives samples 100 to 600. step is the number of samples per pixel row, at least 1, so
// those 500 samples on a 250-pixel Ecran give step 2.
Window NmoWindow::display_window() const {
  Window w;
  if (Check1->isChecked()) {
    w.first = std::clamp(VScroll2->value() - 1, 0, std::max(0, st.ns - 1));
    w.last = std::min(st.ns - 1, w.first + static_cast<int>(RoundHalfEven(st.ns / 2.0)));
  } else {
    w.first = 0;
    w.last = st.ns - 1;
  }
  w.step = std::max(1, (w.last - w.first) / std::max(1, Ecran->PixelHeight()));
  return w;
}

// Each trace owns a column 2000 units wide, centred at 2000j+1000. Each sample shifts the curve
// off that centre by size factor times trace gain times amplitude, rounded: factor 2, gain 0.5 and
// sample 300 give 300 units. data holds count() traces of ns samples each, with trace j starting
// at j*ns.
void NmoWindow::draw_traces(const float* data, const std::vector<double>& gains, const Window& w) {
  const Gather& g = st.Tableau_Film;
  const int n = g.count();
  double f = ValQ(Text13);
  if (f == 0) f = 1;
  // The bottom of the y range stays above first, so a one-sample window keeps a nonzero height.
  Ecran->Scale(0, w.first, 2000.0 * n, std::max(w.last, w.first + 1));
  Ecran->ForeColor = kBlack;
  std::vector<QPoint> pts;
  for (int j = 0; j < n; ++j) {
    const double b = 2000.0 * j + 1000;  // centre line of the trace's column
    if (g.dead(j)) {
      Ecran->Line(b, w.first, b, w.last, kRed);
      continue;
    }
    const int bx = static_cast<int>(std::lround(Ecran->ToPixel(b, 0).x()));
    const double gain = gains[static_cast<size_t>(j)];
    const float* t = data + static_cast<size_t>(j) * g.ns;
    pts.clear();
    for (int i = w.first; i <= w.last; i += w.step) {
      const double d = RoundHalfEven(f * gain * t[i]);
      QPointF p = Ecran->ToPixel(b + d, i);
      const int y = static_cast<int>(std::lround(p.y()));
      pts.emplace_back(static_cast<int>(std::lround(p.x())), y);
      if (d > 0) pts.emplace_back(bx, y);  // positive lobes go back to the centre line
    }
    Ecran->ForeColor = kBlack;
    Ecran->Polyline(pts.data(), static_cast<int>(pts.size()));
  }
}

// Looks up the CDP typed in Text12. The key the index returns, which may differ from the one
// typed, is written quietly to Text3, Text12 and HScroll1. Display_Film then loads it through
// Text3.
void NmoWindow::Display_CDP() {
  if (!st.scanned) return;
  st.CDP_Courant = CLng(ValQ(Text12)).value_or(0);
  auto span = st.scan.cdp_index.find(st.CDP_Courant);
  if (!span) {
    sv.msg.ok("CDP not found", MsgIcon::Critical, kTitle);
    return;
  }
  st.CDP_Courant = span->key;
  ++quiet_;
  Text3->setText(QString::number(st.CDP_Courant));
  Text12->setText(QString::number(st.CDP_Courant));
  HScroll1->setValue(st.CDP_Courant);
  --quiet_;
  Display_Film();
}

// Draws the raw gather for the key in Text3. It marks film as the mode that later redraws follow,
// even when no file is scanned.
void NmoWindow::Display_Film() {
  st.Mode_Affichage = "film";
  if (!st.scanned) return;
  Text9->setText("");
  const auto shown = load_current(CLng(ValQ(Text3)).value_or(0));
  if (!shown) return;
  const Gather& g = st.Tableau_Film;
  // A pick belongs to the gather drawn, however it was reached (the bar, or
  // a number typed into Text3): the CDP of its middle trace, which in CDP
  // mode is the gather's own; the bar stands at what is shown.
  const int mid = std::min(g.count() - 1, static_cast<int>(RoundHalfEven(g.count() / 2.0)));
  // The CDP box and the bar are set quietly so their handlers don't start a second load.
  ++quiet_;
  Text12->setText(QString::number(g.headers[static_cast<size_t>(mid)].cdp));
  if (st.Mode_CDP != 0) st.CDP_Courant = *shown;
  HScroll1->setValue(*shown);
  --quiet_;
  geometry_from(g.headers.front());
  Ecran->Cls();
  semblance->Cls();
  const Window w = display_window();
  st.Premier_Echantillon = w.first;
  st.Dernier_Echantillon = w.last;
  st.Pas = w.step;
  const auto dead = DeadFlags(g);
  draw_traces(g.samples.data(), TraceGains(g.samples.data(), g.count(), g.ns, dead, w), w);
}

// Draws the gather NMO-corrected at velocity m/s, together with its stack. Spacing and offset are
// read back from Text7 and Text8, so typed corrections count. The stretch mute factor is at least
// 1.
void NmoWindow::Display_NMO(int velocity) {
  const Gather& g = st.Tableau_Film;
  if (!st.scanned || st.ns == 0 || g.count() == 0) return;
  Ecran->Cls();
  st.Espacement = ValQ(Text7);
  st.Offset1 = ValQ(Text8);
  double m = ValQ(Text11);
  if (m < 1) m = 1;
  if (!HasHeaderOffsets(g)) {
    // The boxes stand in for the offsets the file does not hold.
    while (st.Espacement < 0.01) {
      auto typed = sv.msg.input("Receiver spacing", kTitle, "5");
      if (!typed) return;
      st.Espacement = Val(*typed);
      ++quiet_;
      Text7->setText(Q(CStr(st.Espacement)));
      --quiet_;
    }
    // The first offset is asked for only once per scan, since Recherche_FLDR resets offset_asked.
    // A cancel keeps 0.
    if (st.Offset1 == 0 && !st.offset_asked) {
      st.offset_asked = true;
      auto typed = sv.msg.input("Offset distance (negative for shot ahead of receivers) ", kTitle, "-50");
      if (typed) {
        st.Offset1 = Val(*typed);
        ++quiet_;
        Text8->setText(Q(CStr(st.Offset1)));
        --quiet_;
      }
    }
  }
  if (velocity <= 0) return;
  const auto offsets = GatherOffsets(g, st.Espacement, st.Offset1);
  const auto corrected = NmoGather(g, offsets, velocity, m, st.dt, st.delrt);
  const Window w = display_window();
  st.Premier_Echantillon = w.first;
  st.Dernier_Echantillon = w.last;
  st.Pas = w.step;
  const auto dead = DeadFlags(g);
  const auto gains = TraceGains(corrected.data(), g.count(), g.ns, dead, w);
  PanelSums sums = StackPanel(corrected.data(), g.count(), g.ns, dead, gains, w);
  st.Somme_NMO = std::move(sums.sum);
  st.Max_Somme = sums.max;
  draw_traces(corrected.data(), gains, w);
  Display_Semblance();
}

// Draws the stacked amplitudes from Display_NMO as bars from 0, red for positive and blue for
// negative, over a blue grid. It then draws grey time lines across Ecran every ns/10 samples: ns
// 1000 puts one every 100.
void NmoWindow::Display_Semblance() {
  st.Mode_Affichage = "nmo";
  semblance->Cls();
  if (st.ns <= 0) return;
  if (st.Max_Somme == 0) st.Max_Somme = 1000;
  const double M = st.Max_Somme;
  const Window w = display_window();
  semblance->Scale(-M, w.first, M, std::max(w.last, w.first + 1));
  semblance->DrawWidth = 1;
  // The grid spacing is a fifth of the half-width, at least 1: M 1000 gives lines at -1000, -800
  // ... 1000.
  const double s = std::max<double>(1, RoundHalfEven(M / 5));
  for (double x = -M; x <= M; x += s) semblance->Line(x, 0, x, st.ns - 1, kBlue);
  for (int i = 0; i < st.ns && i < static_cast<int>(st.Somme_NMO.size()); i += std::max(1, st.Pas)) {
    const float v = st.Somme_NMO[static_cast<size_t>(i)];
    semblance->Line(0, i, v, i, v < 0 ? kBlue : kRed);
  }
  const int u = static_cast<int>(RoundHalfEven(st.ns / 10.0));
  if (u > 0)
    for (int i = 0; i < st.ns; i += u) Ecran->Line(0, i, 2000.0 * st.Tableau_Film.count(), i, kGrey);
}

// Moving the bar writes its value quietly into the key box, then redraws once. In CDP mode this
// goes through Display_CDP, which looks the key up in the CDP index; otherwise it goes through
// Display_Film.
void NmoWindow::HScroll1_Change() {
  if (quiet_) return;
  ++quiet_;
  if (st.Mode_CDP != 0) {
    st.CDP_Courant = HScroll1->value();
    Text12->setText(QString::number(st.CDP_Courant));
    --quiet_;
    Display_CDP();
  } else {
    Text3->setText(QString::number(HScroll1->value()));
    --quiet_;
    Display_Film();
  }
}

void NmoWindow::HScroll1_Scroll() { Text9->setText(""); }

void NmoWindow::Text3_Change() {
  if (quiet_) return;
  Display_Film();
}

void NmoWindow::Check1_Click() {
  if (st.Mode_Affichage != "nmo")
    Display_Film();
  else
    Display_NMO(VScroll1->value());
}

void NmoWindow::Text13_Change() {
  if (quiet_) return;
  Check1_Click();
}

// A limit takes effect when its typing ends (Enter, or the box left), as a
// pair with the other whose lower limit is below the upper one. Taken digit
// by digit, the "3" that begins an upper limit of 3000 would pull the bar's
// minimum and value down to 3 m/s and leave them there. A refused pair is
// said, and the box shows the limit in force again.
void NmoWindow::Text5_Change() { apply_velocity_limits(Text5); }
void NmoWindow::Text6_Change() { apply_velocity_limits(Text6); }

// The pair is taken only if both boxes give a value from CLng, and the lower limit is positive and
// below the upper. Otherwise the edited box gets the bar's limit back, and the message names the
// first rule broken. For example, Text5 3000 against Text6 2000 puts the bar's minimum back in
// Text5.
void NmoWindow::apply_velocity_limits(QLineEdit* typed) {
  const std::optional<int32_t> lo = CLng(ValQ(Text5)), hi = CLng(ValQ(Text6));
  // A lower limit that is no speed (0, below 0, no number) is refused as an
  // inverted pair is: the velocity would reach 0 m/s, where nothing is drawn.
  const std::string low = Text5->text().trimmed().toStdString();
  const bool speed = IsNumeric(low) && lo && *lo > 0;
  if (speed && hi && *lo < *hi) {
    // setRange moves a value outside the new range inside it, which emits valueChanged and redraws
    // through VScroll1_Change.
    VScroll1->setRange(*lo, *hi);
    return;
  }
  const std::string text = typed->text().toStdString();
  typed->setText(QString::number(typed == Text5 ? VScroll1->minimum() : VScroll1->maximum()));
  const std::string refused = "Velocity limits not changed: ";
  sv.msg.ok(!lo || !hi ? refused + text + " m/s is out of range"
            : !speed   ? refused + "the lower limit (" + (IsNumeric(low) ? std::to_string(*lo) + " m/s" : low) +
                           ") must be above 0 m/s"
                       : refused + "the lower limit (" + std::to_string(*lo) + " m/s) must be below the upper limit (" +
                           std::to_string(*hi) + " m/s)",
            MsgIcon::Exclamation, kTitle);
}

// With tracking off, this runs when the thumb is let go or a step is clicked, so the NMO is
// redrawn once per chosen velocity.
void NmoWindow::VScroll1_Change() {
  Text9->setText(Q(Str(VScroll1->value()) + " m/s"));
  if (VScroll1->value() > 0) Display_NMO(VScroll1->value());
}

void NmoWindow::VScroll1_Scroll() { Text9->setText(Q(Str(VScroll1->sliderPosition()) + " m/s")); }

void NmoWindow::VScroll2_Change() {
  if (st.Mode_Affichage == "nmo")
    Display_NMO(VScroll1->value());
  else
    Display_Film();
}

namespace {
// Ecran and semblance are scaled in sample numbers, so y becomes a time as delrt plus y samples of
// dt: delrt 0, dt 500 and y 200 give 100 ms.
QString TimeTip(const VelscanState& st, double y) {
  return QString::number(static_cast<long long>(RoundHalfEven(st.delrt + y * st.dt / 1000.0))) + " ms";
}
}  // namespace

void NmoWindow::Ecran_MouseMove(double y) {
  if (st.dt > 0) Ecran->setToolTip(TimeTip(st, y));
}

void NmoWindow::semblance_MouseMove(double y) {
  if (st.dt > 0) semblance->setToolTip(TimeTip(st, y));
}

}  // namespace keld::velscan
