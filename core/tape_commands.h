// How a command line offers the kinds of tape: a command that makes a kind's tapes, and an option of the
// photo commands that names the kind their photos show. Each kind gives its own; the list of kinds gathers
// them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tape_family.h"
#include "tape_kind.h"

namespace tape {

// A kind and the two entry texts it checks, as a command line names them.
struct KindEntries {
  std::shared_ptr<const TapeKind> kind;
  std::string start;
  std::string end;
};

// A command that makes a kind's tapes ("old"): what it makes (its help line), its values in order (each its
// name and what it is), and the kind with its entry texts from the values as typed. `entries` throws
// InvalidInput where a window would refuse values before its entries are checked (a sub-tape's parent, which
// FailureScene::parent_entries shows).
struct TapeCommand {
  std::string name;
  std::string description;
  std::vector<std::pair<std::string, std::string>> values;
  std::function<KindEntries(const std::vector<std::string>& values)> entries;
};

// An option of the photo commands that names the kind of tape the photos show ("--new", "--parent"): the
// values it takes ("START END", or none for a flag), what it says, and the hint it gives among `every` kind
// from its values as typed. `hint` throws InvalidInput for values the kind's window would refuse.
struct PhotoHintOption {
  std::string name;
  std::string value_names;
  std::string description;
  std::function<TapeHint(TapeFamilies every, const std::vector<std::string>& values)> hint;
};

}  // namespace tape
