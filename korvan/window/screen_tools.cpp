// The mouse on the seismogram: the zoom box, the spectrum box, the apparent
// velocity line, the pointer's tool tip, and the time window drawn on the
// strip `echelle` beside it.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "korvan/engine/screen_tools.hpp"
#include "korvan/window/main_window.hpp"
#include "platform/qt/picture_box.hpp"

namespace keld::korvan {

namespace {

// Each rubber band box is drawn twice, a filled pass in its fill colour and then an outline pass
// in its edge colour.
constexpr uint32_t kSpectreFill = 0xFF8080, kSpectreEdge = 0xFF0000;
constexpr uint32_t kZoomFill = 0xE0FFFF, kZoomEdge = 0x000000;
constexpr uint32_t kVelocityLine = 0x0000FF;

// A box or line on the temporary layer: only the latest one shows, and the
// record underneath stays as drawn.
template <typename F>
void RubberBand(PictureBox& pb, PictureBox::DrawMode mode, F&& draw) {
  // Persistence goes off before Cls so the clear reaches only the temporary layer. It is turned
  // back on afterwards so later drawing lands on the record again.
  pb.set_persistent(false);
  pb.Cls();
  // Mode and Fill stay changed after this returns, so callers that need their own drawing state
  // save it first and put it back.
  pb.Mode = mode;
  pb.Fill = PictureBox::FillStyle::Transparent;
  draw();
  pb.set_persistent(true);
}

void Box(PictureBox& pb, double x1, double y1, double x2, double y2, uint32_t fill, uint32_t edge) {
  RubberBand(pb, PictureBox::DrawMode::MaskPen, [&] {
    pb.Box(x1, y1, x2, y2, fill, true);
    // The outline pass comes after the fill, so it stays visible on top of the filled box.
    pb.Box(x1, y1, x2, y2, edge, false);
  });
  // DrawWidth is reset because the Box calls may leave it changed.
  pb.DrawWidth = 1;
}

}  // namespace

void Korvan::connect_tools() {
  // Tracking makes mouseMove fire with no button held, which the pointer tool tip and pointer time
  // need.
  Ecran->setMouseTracking(true);
  echelle->setMouseTracking(true);
  connect(Ecran, &PictureBox::mouseDown, this, &Korvan::Ecran_MouseDown);
  connect(Ecran, &PictureBox::mouseMove, this, &Korvan::Ecran_MouseMove);
  connect(Ecran, &PictureBox::mouseUp, this, &Korvan::Ecran_MouseUp);
  connect(echelle, &PictureBox::mouseDown, this, &Korvan::echelle_MouseDown);
  connect(echelle, &PictureBox::mouseMove, this, &Korvan::echelle_MouseMove);
  connect(echelle, &PictureBox::mouseUp, this, &Korvan::echelle_MouseUp);
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(item("LinVel"), &QAction::triggered, this, [this] {
    // The check mark is the handler's to set: undo Qt's own toggle first.
    QAction* a = item("LinVel");
    a->setChecked(!a->isChecked());
    // After the undo, isChecked still shows the state from before the click, which is the state
    // LinVel_Click decides on.
    LinVel_Click();
  });
  connect(item("Frequency"), &QAction::triggered, this, [this] { arm_spectre(); });
  connect(item("hyperbol"), &QAction::triggered, this, [this] { hyperbol_Click(); });
}

// Zoom and spectrum selection are one box each: arming one disarms the other.
void Korvan::arm_zoom() {
  st.Mode_Zoom = 1;
  st.Mode_Spectre = 0;
}

void Korvan::arm_spectre() {
  st.Mode_Spectre = 1;
  st.Mode_Zoom = 0;
}

void Korvan::Ecran_MouseDown(int, int, double x, double y) {
  // A start point with both coordinates above zero counts as a press; the release handlers set it
  // back to zero.
  st.Depart_X = x;
  st.Depart_Y = y;
  if (item("LinVel")->isChecked()) Ecran->setCursor(Qt::WhatsThisCursor);
}

void Korvan::Ecran_MouseMove(int, int, double x, double y) {
  Ecran->setToolTip("");
  // RubberBand leaves Mode and Fill changed, so the screen's drawing state is saved here and
  // restored at the end of the move.
  const auto fill = Ecran->Fill;
  const uint32_t fill_colour = Ecran->FillColor;
  const auto mode = Ecran->Mode;
  echelle->setCursor(Qt::ArrowCursor);
  // A press at exactly x or y zero looks the same as no press, so it draws no box.
  const bool pressed = st.Depart_X > 0 && st.Depart_Y > 0;
  if (st.Mode_Spectre == 1 && pressed) {
    Ecran->setCursor(Qt::WhatsThisCursor);
    Box(*Ecran, st.Depart_X, st.Depart_Y, x, y, kSpectreFill, kSpectreEdge);
  }
  if (st.Mode_Zoom == 1 && pressed) {
    Ecran->setCursor(Qt::WhatsThisCursor);
    Box(*Ecran, st.Depart_X, st.Depart_Y, x, y, kZoomFill, kZoomEdge);
  }
  if (item("LinVel")->isChecked()) {
    // With the velocity line on and no start point, the move ends here, before the pointer time
    // and tool tip are updated.
    if (st.Depart_X == 0 || st.Depart_Y == 0) return;
    // The line shows when the move has been handled; handing control to the
    // window system here would run a click (a shot) inside the move, which
    // would then put back the drawing state it saved before that shot.
    RubberBand(*Ecran, mode, [&] { Ecran->Line(st.Depart_X, st.Depart_Y, x, y, kVelocityLine); });
  }
  st.Temps_Pointeur = PointerTime(y, record_frequency());
  Ecran->setToolTip(QString::fromStdString(PointerTip(x, y, record_frequency())));
  Ecran->Fill = fill;
  Ecran->FillColor = fill_colour;
  Ecran->Mode = mode;
  Ecran->DrawWidth = 1;
  echelle->setCursor(Qt::ArrowCursor);
  unsetCursor();
}

void Korvan::Ecran_MouseUp(int, int, double x, double y) {
  st.Arrivee_X = x;
  st.Arrivee_Y = y;
  st.Fichier_Affiche = FileOnDisplay();
  // The velocity line takes precedence: with it on, the release never reaches the spectrum or zoom
  // handling.
  if (item("LinVel")->isChecked()) {
    velocity_release(x, y);
    return;
  }
  // A spectrum box released on its own start point stops here, so zoom is not tried on it.
  if (st.Mode_Spectre == 1 && !spectrum_release()) return;
  if (st.Mode_Zoom == 1) zoom_release();
}

void Korvan::velocity_release(double x, double y) {
  ApparentVelocity v = VelocityOfLine(st.Depart_X, st.Depart_Y, x, y, st.Intertrace, record_frequency());
  // A non-empty refusal replaces the velocity message.
  sv.msg.ok(v.refusal.empty() ? v.message : v.refusal, MsgIcon::None, kTitle);
  // Clearing the start point stops further moves from drawing the line until the next press.
  st.Depart_X = 0;
  st.Depart_Y = 0;
}

bool Korvan::spectrum_release() {
  SpectrumBox b = SpectrumFromBox(st.Depart_X, st.Depart_Y, st.Arrivee_X, st.Arrivee_Y);
  if (b.capped) sv.msg.ok(kMaximum16, MsgIcon::None, kTitle);
  // Spectrum is disarmed before the same-point check, so even a refused box needs arm_spectre
  // again.
  st.Mode_Spectre = 0;
  if (b.same_point) {
    sv.msg.ok(kSamePoint, MsgIcon::None, kTitle);
    return false;
  }
  Ecran->setCursor(Qt::WaitCursor);
  setCursor(Qt::WaitCursor);
  // The file passed to freqlook comes from Text13, which overrides the file noted at mouse-up.
  st.Fichier_Affiche = Text13->text().toStdString();
  const std::string program = sv.program_folder + "/freqlook";
  std::optional<long> task;
  std::error_code ec;
  // freqlook is started only when it exists as a regular file in the program folder. If it is
  // absent, or the start gives no task, the missing-program message is shown.
  if (std::filesystem::is_regular_file(program, ec))
    task = sv.proc.start({program, FreqlookArgs(st.Fichier_Affiche, b), WindowStyle::NormalNoFocus, {}});
  st.Depart_X = st.Depart_Y = st.Arrivee_X = st.Arrivee_Y = 0;
  if (!task) sv.msg.ok(kFreqlookMissing, MsgIcon::None, kTitle);
  Ecran->setCursor(Qt::ArrowCursor);
  unsetCursor();
  return true;
}

void Korvan::zoom_release() {
  Ecran->Mode = PictureBox::DrawMode::CopyPen;
  // The sample window is saved so it can be restored once the zoomed drawing is done.
  const int16_t premier = st.Premier_Echantillon, dernier = st.Dernier_Echantillon;
  ZoomWindow z = ZoomFromBox(st.Depart_X, st.Depart_Y, st.Arrivee_X, st.Arrivee_Y, st.Nb_Campioni);
  if (!z.refusal.empty()) {
    sv.msg.ok(z.refusal, MsgIcon::None, kTitle);
    // A refused box disarms zoom and leaves the display window unchanged.
    st.Mode_Zoom = 0;
    return;
  }
  st.Premier_Echantillon = static_cast<int16_t>(z.first_sample);
  st.Dernier_Echantillon = static_cast<int16_t>(z.last_sample);
  st.Premiere_Trace = z.first_trace;
  st.Derniere_Trace = z.last_trace;
  Ecran->setCursor(Qt::WaitCursor);
  setCursor(Qt::WaitCursor);
  Affiche_SU(st.Fichier_Affiche);
  st.Mode_Zoom = 0;
  Ecran->setCursor(Qt::ArrowCursor);
  unsetCursor();
  // Later redraws go back to the window from before the zoom.
  st.Premiere_Trace = z.first_trace;
  st.Derniere_Trace = z.last_trace;
  // Only the sample range is put back afterwards; the trace range keeps the zoomed values.
  st.Premier_Echantillon = premier;
  st.Dernier_Echantillon = dernier;
}

void Korvan::LinVel_Click() {
  QAction* a = item("LinVel");
  // Checked here means the line was on before the click, so this click switches it off.
  if (a->isChecked()) {
    // Switching the line off needs no spacing, and is never refused.
    a->setChecked(false);
    Ecran->setCursor(Qt::ArrowCursor);
    return;
  }
  if (st.Mode_Zoom == 1) {
    sv.msg.ok("Velocity not possible with zoom ", MsgIcon::None, kTitle);
    return;
  }
  const double before = st.Intertrace;
  st.Intertrace = Val(Text15->text().toStdString());
  // The spacing comes from Text15; while it is zero the user is asked again, so an answer of zero
  // repeats the question.
  while (st.Intertrace == 0) {
    Ecran->set_persistent(true);
    auto answer = sv.msg.input("Receiever spacing (m or ft)", kTitle, "0");
    if (!answer) {  // cancelled: the spacing and the mode stay as they were
      st.Intertrace = before;
      return;
    }
    st.Intertrace = Val(*answer);
  }
  Ecran->setCursor(Qt::ArrowCursor);
  a->setChecked(true);
  st.Depart_X = 0;
  st.Depart_Y = 0;
}

void Korvan::echelle_MouseDown(int, int, double x, double y) {
  // Only Y is used by the strip; X is stored because the shared start point is shared with the
  // screen.
  st.Depart_X = x;
  st.Depart_Y = y;
}

void Korvan::echelle_MouseMove(int, int, double, double y) {
  echelle->setCursor(Qt::ArrowCursor);
  if (st.Depart_Y > 0) {
    echelle->setCursor(Qt::WhatsThisCursor);
    const auto mode = echelle->Mode;
    RubberBand(*echelle, PictureBox::DrawMode::MaskPen,
               [&] { echelle->Box(9.8, st.Depart_Y, 0, y, 0x000000, true); });
    echelle->Mode = mode;
    echelle->DrawWidth = 1;
    echelle->setCursor(Qt::ArrowCursor);
  }
}

void Korvan::echelle_MouseUp(int, int, double, double y) {
  // A value that does not fit an int is clamped by its sign, to -32768 or 32767.
  int32_t first = CInt(st.Depart_Y).value_or(st.Depart_Y < 0 ? -32768 : 32767);
  int32_t last = CInt(y).value_or(y < 0 ? -32768 : 32767);
  // The order of dragging does not matter. For example, dragging from y 300 up to y 120 gives
  // first 120 and last 300.
  if (first > last) std::swap(first, last);
  // A start above the strip's top is clipped to sample 0; the last sample is not clipped here.
  if (first < 0) first = 0;
  st.Premier_Echantillon = static_cast<int16_t>(first);
  st.Dernier_Echantillon = static_cast<int16_t>(last);
  // The start is cleared so later moves stop drawing the box. Unlike a zoom, this sample window is
  // kept for later redraws.
  st.Depart_Y = 0;
  setCursor(Qt::WaitCursor);
  echelle->setCursor(Qt::WaitCursor);
  Affiche_SU(st.Fichier_Affiche);
  unsetCursor();
  echelle->setCursor(Qt::ArrowCursor);
}

}  // namespace keld::korvan
