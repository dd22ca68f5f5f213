// The windows `Bison`, `pasi`, `oyo` and `Ambrogeo`.
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "common/text.hpp"
#include "conversion/importers/records/ambrogeo.hpp"
#include "conversion/importers/records/bison.hpp"
#include "conversion/importers/records/oyo.hpp"
#include "conversion/importers/records/pasi.hpp"
#include "conversion/importers/records/windows/record_windows.hpp"

namespace keld::conversion {

namespace {

// Gives the length with a leading space, e.g. " 4096 bytes" for 4096, or a single space when the
// length cannot be read.
std::string SizeText(const std::string& file) {
  auto n = FileLength(file);
  return n ? " " + std::to_string(*n) + " bytes" : " ";
}

// A read failure becomes an ImportError with kFileNotFound and the reader's own message; on
// success the bytes are moved out rather than copied.
Imported<std::vector<uint8_t>> ReadRecord(const std::string& name) {
  auto bytes = ReadWholeFile(name);
  if (!bytes) return ImportError{kFileNotFound, bytes.error()};
  return std::move(*bytes);
}
}  // namespace

// ---- Bison

BisonWindow::BisonWindow(ConversionContext& cx, QWidget* parent) : RecordWindow(cx, parent, "Bison", "Bison 5000") {
  Command5 = TopButton("Command5", "Press here to select BISON files ");
  // The output box and its button come before the values here, so they sit at the top of the grid.
  Text2 = Box("Text2", "", " ", "This will be the SU file");
  Command4 = Button("Command4", "Output file");
  g_->addWidget(Command4, row_ - 1, 0);
  Text3 = Box("Text3", "Trace number per record", "12", "Correct here the trace number if necesssary");
  Text4 = Box("Text4", "Number of sample", "1000", "Correct hre the number of sample per trace");
  Text5 = Box("Text5", "Sample rate", "480", "Don't forget the sample rate !!!");
  Text6 = Box("Text6", "Number of files to convert", "1", "Type here the number of file to convert");
  // The default header size is overwritten by Header_Size when a file is selected.
  Text7 = Box("Text7", "File Header size", "1161", "File header size (is automatically computed)");
  Label8 = SizeRow(" ");
  auto* frame = new QGroupBox("Data type", this);
  frame->setObjectName("Frame1");
  auto* fl = new QVBoxLayout(frame);
  auto* i2 = new QRadioButton("Integer 2 bytes", frame);
  i2->setToolTip("Bison 5000 are integer values");
  i2->setChecked(true);
  fl->addWidget(i2);
  for (const char* t : {"Float 4 bytes", "Floating 4 bytes", "ASCII"}) fl->addWidget(new QRadioButton(t, frame));
  AddRow(frame);
  // The progress bar is made hidden.
  AddConvertButtons(false);
  connect(Command5, &QPushButton::clicked, this, [this] { Select_i(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Outputfile(); });
  OutputOnDoubleClick(Text2, [this] { Outputfile(); });
}

void BisonWindow::Select_i() {
  auto files = PickRecords("BISON file selection", "Record |*.dat|All files|*.*|", "*.dat");
  if (!files) return;
  SetList(*files);
  Text6->setText(QString::number(files->size()));
  Text2->setText(Q(SuNameBesideInput(files->front()).value_or("")));
  // Input_File must be set before Header_Size, which reads the file it names.
  cx_.st.Input_File = files->front();
  Label8->setText(Q(SizeText(cx_.st.Input_File)));
  Header_Size();
}

void BisonWindow::Header_Size() {
  // The whole first file is read; on a failure the message is shown and the four boxes keep their
  // values.
  auto bytes = ReadRecord(cx_.st.Input_File);
  if (!bytes) {
    cx_.sv.msg.ok(bytes.error().what, MsgIcon::Critical, kTitle);
    return;
  }
  // The header size is a number, while channels, samples and interval come from the header as text
  // and go into their boxes as they are.
  const BisonHeader h = ReadBisonHeader(Bytes(bytes->data(), bytes->size()));
  Text7->setText(QString::number(h.header_size));
  Text3->setText(Q(h.channels()));
  Text4->setText(Q(h.samples()));
  Text5->setText(Q(h.interval_us()));
}

void BisonWindow::Outputfile() { PickOutput(Text2, "SU File name selection"); }

void BisonWindow::Command1_Click() {
  auto ch = Whole(Text3, "Trace number per record"), ns = Whole(Text4, "Number of sample");
  auto dt = Whole(Text5, "Sample rate"), records = Whole(Text6, "Number of files to convert");
  // The header size may be the one Header_Size computed or one the user typed over it.
  auto h = Whole(Text7, "File Header size");
  if (!ch || !ns || !dt || !records || !h) return;
  const BisonParams p{*ch, *ns, *dt, *h};
  RecordRun run{.files = ListFiles(), .records = *records, .output = T(Text2)};
  // Refused comes before MayReplace, so no old output is asked about when the run would be refused
  // anyway.
  if (Refused(run, TypedValues(p)) || !MayReplace(run.output)) return;
  cx_.st.Ns = *ns;
  Run(run, [p](RecordSource& f, const std::string& n, int, const TraceSink& give) {
        return ReadBisonRecord(f, n, p, give);
      },
      {"OK, Conversion done", MsgIcon::None, kProgramTitle, false, false, *ch});
  // The bar is hidden again once Run returns, whatever its result.
  ProgressBar1->setVisible(false);
}

void BisonWindow::Command2_Click() {
  // The title and the first sentence are joined with no line break, and each later sentence ends
  // with CR LF.
  ShowHelp(std::string("BISON 5000 module conversion") + " This module convert BISON 5000 record to SU format " +
               "\r\n" + " Sample rate trace number, trace number, file number are recorded " + "\r\n" +
               " but you must (re)enter all geometrical data ! " + "\r\n",
           MsgIcon::Information, kTitle);
}

// ---- pasi

PasiWindow::PasiWindow(ConversionContext& cx, QWidget* parent) : RecordWindow(cx, parent, "pasi", "LCM-112") {
  Command5 = TopButton("Command5", "Press here to select LCM-12 files");
  Text2 = Box("Text2", "", " ", "This will be the SU file");
  Command4 = Button("Command4", "Output file");
  g_->addWidget(Command4, row_ - 1, 0);
  Text3 = Box("Text3", "Trace number per record", "12", "Correct here the trace number if necesssary");
  Text4 = Box("Text4", "Number of sample", "512", "Correct hre the number of sample per trace");
  Text5 = Box("Text5", "Sample rate (micros)", "500", "Don't forget the sample rate !!!");
  Text6 = Box("Text6", "Number of files to convert", "1", "Type here the number of file to convert");
  Label8 = SizeRow(" ");
  // The progress bar stays visible here.
  AddConvertButtons();
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

void PasiWindow::Command5_Click() {
  auto files = PickRecords("LCM-1 file selection", "Record |*.asc|All files|*.*|", "*.asc");
  if (!files) return;
  SetList(*files);
  Text6->setText(QString::number(files->size()));
  cx_.st.Input_File = files->front();
  Text2->setText(Q(SuNameBesideInput(files->front()).value_or("")));
  // The sample count is stored at selection time from Text4, as 0 when its value does not fit;
  // Convert does not store it again.
  cx_.st.Ns = CLng(Val(T(Text4))).value_or(0);
  // The size label shows the first file's length, or a single space when it cannot be read.
  Label8->setText(Q(SizeText(cx_.st.Input_File)));
}

// The dialog asks about an old file: Convert does not.
void PasiWindow::Command4_Click() { PickOutput(Text2, "LCM-1 file selection", "SU File |*.SU|", true); }

void PasiWindow::Command1_Click() {
  auto traces = Whole(Text3, "Trace number per record"), ns = Whole(Text4, "Number of sample");
  auto dt = Whole(Text5, "Sample rate"), records = Whole(Text6, "Number of files to convert");
  if (!traces || !ns || !dt || !records) return;
  const PasiParams p{*traces, *ns, *dt};
  RecordRun run{.files = ListFiles(), .records = *records, .output = T(Text2)};
  run.limit = false;  // LCM-12 lines have no record limit
  // No MayReplace here: the output dialog already asked about an old file, and Convert writes
  // without asking.
  if (Refused(run, TypedValues(p))) return;
  Run(run, [p](RecordSource& f, const std::string& n, int r, const TraceSink& give) {
        return ReadPasiRecord(f, n, p, r, give);
      },
      {"Conversion, done !", MsgIcon::Information, kTitle, false, false, *traces});
}

void PasiWindow::Command2_Click() {
  ShowHelp(" This modules convert LCM-12 seismograph data to SU format, just select files and press on CONVERT button",
           MsgIcon::Information, kTitle);
}

// ---- oyo

OyoWindow::OyoWindow(ConversionContext& cx, QWidget* parent)
    : RecordWindow(cx, parent, "oyo", "OYO McSEIS 170 to SU conversion") {
  Command3 = TopButton("Command3", "Press here to select OYO McSEIS170 ");
  Text5 = Box("Text5", "Number of files", "1", "Type here the number of file to convert");
  Text3 = Box("Text3", "Trace number", " 12");
  Text4 = Box("Text4", "Number of sample", "2048");
  Text6 = Box("Text6", "Sample rate", "200");
  Text1 = Box("Text1", "Record length", "1024");
  auto* frame = new QGroupBox(this);
  auto* fl = new QHBoxLayout(frame);
  sinteger = new QRadioButton("Short Integer", frame);
  sinteger->setObjectName("sinteger");
  linterger = new QRadioButton("Long integer", frame);
  linterger->setObjectName("linterger");
  // Long integer is checked at first, and its state is what Convert passes into the parameters.
  linterger->setChecked(true);
  fl->addWidget(sinteger);
  fl->addWidget(linterger);
  AddRow(frame);
  Text2 = Box("Text2", "", " ");
  Command4 = Button("Command4", "Out file");
  g_->addWidget(Command4, row_ - 1, 0);
  AddConvertButtons();
  connect(Command3, &QPushButton::clicked, this, [this] { Select_i(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

void OyoWindow::Select_i() {
  // The scoped object lasts until Select_i returns, so it also covers the channel question asked
  // after the dialog.
  BoxesOwnedBy owned(cx_.sv.own_boxes, this);  // the channel question comes right after the dialog
  auto files = PickRecords("OYO McSeis file selection", "Record |*.org|All files|*.*|", "*.org");
  if (!files) return;
  // Only the bytes up to kOyoFieldsEnd are read; a read or field failure shows its message and
  // leaves the window as it was.
  auto front = ReadFront(files->front(), kOyoFieldsEnd);
  if (!front) {
    cx_.sv.msg.ok(front.error(), MsgIcon::Critical, kTitle);
    return;
  }
  auto f = ReadOyoFields(Bytes(front->bytes.data(), front->bytes.size()), files->front());
  if (!f) {
    cx_.sv.msg.ok(f.error().what, MsgIcon::Critical, kTitle);
    return;
  }
  // The channel count is asked again while it is 0; a cancel abandons the
  // selection: the list and the boxes stay as they were.
  std::string channels = CStr(RoundHalfEven(f->channels));
  for (;;) {
    // The loop runs until the answer rounds to a non-zero count: "0.5" rounds to 0 and is asked
    // again, while "0.6" gives 1 and ends it.
    auto answer = cx_.sv.msg.input("Enter the number of channels", kTitle, channels);
    if (!answer) return;
    channels = *answer;
    if (RoundHalfEven(Val(channels)) != 0) break;
  }
  // Nothing of the window or the shared state changes until a count is accepted.
  cx_.st.Input_File = files->front();
  SetList(*files);
  Text5->setText(QString::number(files->size()));
  Text2->setText(Q(cx_.st.Work_Dir + "oyo.su"));
  // The answer goes into the box as typed, e.g. "12.5", and Whole later rounds it half to even to
  // 12.
  Text3->setText(Q(channels));
  Text4->setText(Q(f->samples));
  Text6->setText(Q(f->interval_ms));
  // Record length is samples times interval, e.g. 2048 × 0.5 = 1024.
  Text1->setText(Q(CStr(Val(f->samples) * Val(f->interval_ms))));
}

void OyoWindow::Command4_Click() { PickOutput(Text2, "SU File name selection"); }

void OyoWindow::Command1_Click() {
  // With an empty list Convert returns without a message.
  if (List1->count() == 0) return;  // nothing selected
  auto ns = Whole(Text4, "Number of sample"), ch = Whole(Text3, "Trace number");
  auto records = Whole(Text5, "Number of files");
  if (!ns || !ch || !records) return;
  const OyoParams p{*ch, *ns, Val(T(Text6)), linterger->isChecked()};
  std::string out = T(Text2);
  // Collapses doubled slashes, e.g. "a//oyo.su" becomes "a/oyo.su", before the name is checked and
  // used.
  Remplace_Chaine(out, "//", "/");
  RecordRun run{.files = ListFiles(), .records = *records, .output = out};
  if (Refused(run, TypedValues(p))) return;
  // A file the user may not replace is refused at once with its reason, before any question.
  if (Status may = keld::MayReplace(out); !may) return cx_.sv.msg.ok(may.error, MsgIcon::Critical, kTitle);
  // Any answer but OK keeps the old file.
  if (Existe_file(out) &&
      cx_.sv.msg.show(out + " file name already exists, this will will remplaced !", MsgIcon::Question,
                      MsgButtons::OkCancel, kTitle) != MsgAnswer::Ok)
    return;  // Cancel: the old file stays as it is
  cx_.st.Ns = *ns;
  Run(run, [p](RecordSource& f, const std::string& n, int, const TraceSink& give) {
        return ReadOyoRecord(f, n, p, give);
      },
      {"Conversion done", MsgIcon::None, kProgramTitle, false, true, *ch});
}

void OyoWindow::Command2_Click() {
  const char* lines[] = {"OYO McSeis 170  to SU format conversion",
                         "This module will convert OYO McSeis 170 ( modified SEG-1) 12 channels and 1000 samples "
                         "records  ",
                         "to Seismic Unix format. ", " 1- Select all the files of your line (max, 99)",
                         "    Use Ctrl or Ucase for multiple files selection", " 2- Check record parameters ",
                         " 3- click on CONVERT button", "Most of SEG header informations are recorded in SU file ",
                         "The result will be a single file with all the selected data "};
  std::string text;
  // The loop bound matches the nine entries of lines; empty lines follow the first, third and
  // seventh entries.
  for (int i = 0; i < 9; ++i) {
    text += std::string(lines[i]) + "\r\n";
    if (i == 0 || i == 2 || i == 6) text += "\r\n";
  }
  ShowHelp(text);
}

// ---- Ambrogeo

AmbrogeoWindow::AmbrogeoWindow(ConversionContext& cx, QWidget* parent)
    : RecordWindow(cx, parent, "Ambrogeo", "Ambrogeo files") {
  Command5 = TopButton("Command5", "Press here to select files ");
  Text6 = Box("Text6", "Number of files to convert", "1", "Type here the number of file to convert");
  Text3 = Box("Text3", "Number of sample", "0");
  Text1 = Box("Text1", "Trace number per record", "24");
  Text4 = Box("Text4", "Sample rate", "0");
  Text2 = Box("Text2", "", " ", "This will be the SU file");
  // The progress bar is made hidden, and this window has no output button: the name is set on
  // selection or typed.
  AddConvertButtons(false);
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
}

void AmbrogeoWindow::Command5_Click() {
  // The scoped object lasts until the function returns, so it also covers the rate question.
  BoxesOwnedBy owned(cx_.sv.own_boxes, this);  // the rate question comes right after the dialog
  auto files = PickRecords("ambrogeo file selection", "Record |*.dta|All files|*.*|", "*.dta");
  if (!files) return;
  // The list, the count and the output name change before the first file is read, so they stay
  // even if that read fails.
  SetList(*files);
  Text6->setText(QString::number(files->size()));
  std::string out = SuNameBesideInput(files->front()).value_or("");
  Remplace_Chaine(out, "//", "/");
  // The output name goes into the shared state as well as into the box.
  cx_.st.Output_File = out;
  Text2->setText(Q(out));
  auto bytes = ReadRecord(files->front());
  if (!bytes) {
    cx_.sv.msg.ok(bytes.error().what, MsgIcon::Critical, kTitle);
    return;
  }
  const AmbrogeoHeader h = ReadAmbrogeoHeader(Bytes(bytes->data(), bytes->size()));
  Text1->setText(Q(h.channels));
  Text3->setText(Q(h.samples));
  // The rate read from the header is the default answer; a cancel leaves the rate box as it was.
  if (auto rate = cx_.sv.msg.input("Enter the sampling rate:", kTitle, h.rate)) Text4->setText(Q(*rate));
}

void AmbrogeoWindow::Command1_Click() {
  auto ch = Whole(Text1, "Trace number per record"), ns = Whole(Text3, "Number of sample");
  auto dt = Whole(Text4, "Sample rate"), records = Whole(Text6, "Number of files to convert");
  if (!ch || !ns || !dt || !records) return;
  // The parameters' callback fills this vector while records are read, and Closing hands it to
  // Run, which says these lines in place of the OK text.
  std::vector<std::string> unread;  // dates and times that are none, said in place of the OK
  const AmbrogeoParams p{*ch, *ns, *dt, [&unread](const std::string& u) { unread.push_back(u); }};
  RecordRun run{.files = ListFiles(), .records = *records, .output = T(Text2)};
  if (Refused(run, TypedValues(p))) return;
  cx_.st.Ns = *ns;
  // The reader takes p by reference, and p and unread live until Command1_Click returns.
  Run(run, [&p](RecordSource& f, const std::string& n, int r, const TraceSink& give) {
        return ReadAmbrogeoRecord(f, n, p, r, give);
      },
      {"OK, Conversion done", MsgIcon::None, kProgramTitle, false, true, *ch, &unread});
  // The bar is hidden again once Run returns.
  ProgressBar1->setVisible(false);
}

void AmbrogeoWindow::Command2_Click() {
  ShowHelp(std::string("AMBROGEO module conversion") + " This module convert AMBREGEO record to SU format " + "\r\n" +
               " Sample rate trace number, trace number, file number are recorded " + "\r\n" +
               " Just verify the number of channels per record " + "\r\n",
           MsgIcon::Information, kTitle);
}

}  // namespace keld::conversion
