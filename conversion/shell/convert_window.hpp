#pragma once
// The window `Convert`: one file conversion at a time, KGS integer or
// floating to SU, SU to KGS floating, and SEG-D or SEG-Y to SU through the
// Seismic Unix programs (run by what is registered for those types). The
// program has one such window; it takes the type that Conversion_Type holds
// when it is made, and each type the start window sets while it is open
// (not during a run), and its title always names the conversion that
// Convert runs.
#include <QWidget>

#include <optional>
#include <string>

#include "conversion/shell/context.hpp"

class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace keld {
class WorkGuard;
class WorkRun;
}  // namespace keld

namespace keld::conversion {

// What the window shows and proposes for one conversion type.
struct ConvertTypeTexts {
  const char* type;
  const char* caption;
  const char* title;
  const char* filter;
  const char* name;
  int cut;             // characters cut from the input name for the output proposal
  const char* suffix;  // then appended
};
// nullptr for a type the window does not know.
const ConvertTypeTexts* FindConvertType(const std::string& type);
// The output proposed for an input (LINE1.EVD gives LINE1.SU for KGSI2SU).
std::string ProposedOutput(const ConvertTypeTexts& t, const std::string& input);

class ConvertWindow : public QWidget, public TypedWindow {
  Q_OBJECT
 public:
  ConvertWindow(ConversionContext& cx, QWidget* parent);

  void Form_Load();
  // The conversion type this window runs, with its title and byte-order
  // frame; kept as it is while a conversion runs.
  void TypeChosen(const std::string& type) override;
  const std::string& Type() const { return type_; }
  void Lecture();         // input dialog
  void Choix_out();       // output dialog
  // Convert: the checks and questions of the conversion, then one run (see
  // WorkGuard) for its work.
  void Command2_Click();
  // The checks before every conversion; true when the names may be used.
  bool Preamble();

  // Each checks and asks what it needs, and gives back its work (nothing
  // when it goes no further).
  RunWork Convert_KGSI_2_SU();
  RunWork Convert_KGS_2_SU();
  RunWork Convert_SU_2_KGS();
  RunWork Convert_SEGD_2_SU();
  RunWork Convert_SEGY_2_SU();

  QLineEdit *Text1 = nullptr, *Text2 = nullptr;
  QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr;
  QGroupBox* Frame1 = nullptr;
  QRadioButton *Option1 = nullptr, *Option2 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override;

 private:
  RunWork ConvertKgs(bool integer);
  RunWork RunBatch(const char* type);
  // An input box's leading number rounded to 16 bits; nullopt (after a
  // message) when it does not fit.
  std::optional<int16_t> Ask16(const std::string& prompt, const std::string& title, const std::string& def);
  void Success(WorkRun& run);

  ConversionContext& cx_;
  WorkGuard* work_ = nullptr;
  std::string type_;
};

}  // namespace keld::conversion
