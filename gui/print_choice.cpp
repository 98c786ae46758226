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
constexpr int ROLL_INDEX = 4;

constexpr char PAPER_KEY[] = "print/paper";
constexpr char ROLL_WIDTH_KEY[] = "print/roll_width_mm";
constexpr char ROLL_LENGTH_KEY[] = "print/roll_length_mm";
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
  entry->setValue(value);
  return entry;
}

}  // namespace

PrintChoice::PrintChoice(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("print_choice"));
  const QSettings settings;
  auto* label = make_label(this, "label_print", QString::fromUtf8(PRINT_CHOICE_TEXT), 11);
  combo_print_ = new QComboBox(this);
  combo_print_->setObjectName(QStringLiteral("combo_print"));
  combo_print_->setFont(arial(11));
  const QString remembered = settings.value(PAPER_KEY).toString();
  int index = 0;
  for (int i = 0; i < static_cast<int>(CHOICES.size()); ++i) {
    combo_print_->addItem(QString::fromUtf8(CHOICES[i].shown), QString::fromUtf8(CHOICES[i].paper));
    if (remembered == QString::fromUtf8(CHOICES[i].paper)) index = i;
  }
  combo_print_->setCurrentIndex(index);
  label_roll_ = make_label(this, "label_roll", QString::fromUtf8(ROLL_SIZE_TEXT), 11);
  entry_roll_width_ = make_size_entry(this, "entry_roll_width",
                                      settings.value(ROLL_WIDTH_KEY, DEFAULT_ROLL_WIDTH_MM).toDouble());
  entry_roll_length_ = make_size_entry(this, "entry_roll_length",
                                       settings.value(ROLL_LENGTH_KEY, DEFAULT_ROLL_LENGTH_MM).toDouble());

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 5, 10, 5);
  grid->addWidget(label, 0, 0, Qt::AlignRight);
  grid->addWidget(combo_print_, 0, 1, 1, 2);
  grid->addWidget(label_roll_, 1, 0, Qt::AlignRight);
  grid->addWidget(entry_roll_width_, 1, 1);
  grid->addWidget(entry_roll_length_, 1, 2);

  changed();
  connect(combo_print_, &QComboBox::currentIndexChanged, this, &PrintChoice::changed);
  connect(entry_roll_width_, &QDoubleSpinBox::valueChanged, this, &PrintChoice::changed);
  connect(entry_roll_length_, &QDoubleSpinBox::valueChanged, this, &PrintChoice::changed);
}

std::optional<print::Paper> PrintChoice::paper() const {
  const std::string paper = combo_print_->currentData().toString().toStdString();
  if (paper.empty()) return std::nullopt;
  if (combo_print_->currentIndex() != ROLL_INDEX) return print::parse_paper(paper);
  return print::roll_paper(entry_roll_width_->value(), entry_roll_length_->value());
}

void PrintChoice::changed() {
  const bool roll = combo_print_->currentIndex() == ROLL_INDEX;
  label_roll_->setVisible(roll);
  entry_roll_width_->setVisible(roll);
  entry_roll_length_->setVisible(roll);
  QSettings settings;
  settings.setValue(PAPER_KEY, combo_print_->currentData());
  settings.setValue(ROLL_WIDTH_KEY, entry_roll_width_->value());
  settings.setValue(ROLL_LENGTH_KEY, entry_roll_length_->value());
}

}  // namespace tape
