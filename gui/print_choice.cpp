/*
 * Fills a combo box from one table of papers and lets the chosen row's name decide the rest:
 * whether the size fields show, what paper() returns and what is stored. The constructor carries
 * the settings into the widgets, then calls changed() once and connects it to the list and both
 * size fields, so later edits go straight back to the settings. The roll's sizes reach
 * print::roll_paper only when paper() is called.
 */
#include "print_choice.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QString>
#include <array>

#include "widgets.h"

namespace tape {

namespace {

// The entries of the list in their order, by the name tapegen's --pdf gives them; "" is none.
struct Choice {
  // Also the text stored in the settings: after a rename, a choice remembered under the old name
  // matches no entry and the list falls back to its first.
  const char* paper;
  const char* shown;
};
constexpr std::array<Choice, 5> CHOICES{{
    {"", NO_PRINT_TEXT},
    {"a4", "A4"},
    {"a3", "A3"},
    {"letter", "Letter"},
    {"roll", ROLL_TEXT},
}};
// Must stay the position of the roll's row in CHOICES, or roll_chosen() compares with another
// paper.
constexpr int ROLL_INDEX = 4;

// The settings of each use, apart.
QString key(PrintChoice::Use use, const char* name) {
  return QString::fromUtf8(use == PrintChoice::Use::documents ? "print/" : "repair_print/") +
         QString::fromUtf8(name);
}
constexpr char PAPER_KEY[] = "paper";
constexpr char ROLL_WIDTH_KEY[] = "roll_width_mm";
constexpr char ROLL_LENGTH_KEY[] = "roll_length_mm";
constexpr double DEFAULT_ROLL_WIDTH_MM = 60;
constexpr double DEFAULT_ROLL_LENGTH_MM = 1000;

QDoubleSpinBox* make_size_entry(QWidget* parent, const char* name, double value) {
  auto* entry = new QDoubleSpinBox(parent);
  entry->setObjectName(QString::fromUtf8(name));
  entry->setFont(arial(11));
  entry->setDecimals(1);
  // Wide enough for any size a person might type; whether the paper holds the tape is checked when it is
  // used.
  entry->setRange(1, 100000);
  // Comes after the range: a spin box clamps what it is given, and under Qt's default top of 99.99
  // a length of 1000 would be cut.
  entry->setValue(value);
  return entry;
}

}  // namespace

PrintChoice::PrintChoice(QWidget* parent, Use use) : QWidget(parent), use_(use) {
  setObjectName(QStringLiteral("print_choice"));
  const QSettings settings;
  auto* label = make_label(this, "label_print", QString::fromUtf8(PRINT_CHOICE_TEXT), 11);
  combo_print_ = new QComboBox(this);
  combo_print_->setObjectName(QStringLiteral("combo_print"));
  combo_print_->setFont(arial(11));
  const QString remembered = settings.value(key(use, PAPER_KEY)).toString();
  // Without none, the list starts at A4.
  const int first = use == Use::documents ? 0 : 1;
  int index = 0;
  for (int i = first; i < static_cast<int>(CHOICES.size()); ++i) {
    combo_print_->addItem(QString::fromUtf8(CHOICES[i].shown), QString::fromUtf8(CHOICES[i].paper));
    // Positions count from `first`: on the repair page A3 is row 2 of the table but entry 1 of the
    // list.
    if (remembered == QString::fromUtf8(CHOICES[i].paper)) index = i - first;
  }
  combo_print_->setCurrentIndex(index);
  label_roll_ = make_label(this, "label_roll", QString::fromUtf8(ROLL_SIZE_TEXT), 11);
  entry_roll_width_ = make_size_entry(
      this, "entry_roll_width", settings.value(key(use, ROLL_WIDTH_KEY), DEFAULT_ROLL_WIDTH_MM).toDouble());
  entry_roll_length_ =
      make_size_entry(this, "entry_roll_length",
                      settings.value(key(use, ROLL_LENGTH_KEY), DEFAULT_ROLL_LENGTH_MM).toDouble());

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 5, 10, 5);
  grid->addWidget(label, 0, 0, Qt::AlignRight);
  grid->addWidget(combo_print_, 0, 1, 1, 2);
  grid->addWidget(label_roll_, 1, 0, Qt::AlignRight);
  grid->addWidget(entry_roll_width_, 1, 1);
  grid->addWidget(entry_roll_length_, 1, 2);

  // Run by hand for the first visibility, with the signals connected only afterwards: filling the
  // list already emits currentIndexChanged, and changed() would then use size entries that do not
  // exist yet.
  changed();
  connect(combo_print_, &QComboBox::currentIndexChanged, this, &PrintChoice::changed);
  connect(entry_roll_width_, &QDoubleSpinBox::valueChanged, this, &PrintChoice::changed);
  connect(entry_roll_length_, &QDoubleSpinBox::valueChanged, this, &PrintChoice::changed);
}

std::optional<print::Paper> PrintChoice::paper() const {
  const std::string paper = combo_print_->currentData().toString().toStdString();
  if (paper.empty()) return std::nullopt;
  if (!roll_chosen()) return print::parse_paper(paper);
  return print::roll_paper(entry_roll_width_->value(), entry_roll_length_->value());
}

void PrintChoice::changed() {
  const bool roll = roll_chosen();
  label_roll_->setVisible(roll);
  entry_roll_width_->setVisible(roll);
  entry_roll_length_->setVisible(roll);
  QSettings settings;
  settings.setValue(key(use_, PAPER_KEY), combo_print_->currentData());
  // Stored even while hidden, so the sizes survive a change to A4 and back.
  settings.setValue(key(use_, ROLL_WIDTH_KEY), entry_roll_width_->value());
  settings.setValue(key(use_, ROLL_LENGTH_KEY), entry_roll_length_->value());
}

bool PrintChoice::roll_chosen() const {
  // Compares names, not positions: without none the roll is entry 3 of the list, not 4.
  return combo_print_->currentData().toString() == QString::fromUtf8(CHOICES[ROLL_INDEX].paper);
}

}  // namespace tape
